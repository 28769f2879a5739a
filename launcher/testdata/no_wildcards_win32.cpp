// Linked into the Windows build of the test children: the C runtime must
// not expand wildcards, for arguments are compared as given.
int _dowildcard = 0;
