// Test helper: hold_open MODE PATH opens PATH (see HeldFile for the modes),
// writes "1" (or "0" when the open failed) to standard output and keeps the
// file open until its standard input ends.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  if (argv[1][0] == 'w') {
    access = GENERIC_WRITE;
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else if (argv[1][0] == 'x') {
    access = GENERIC_READ | GENERIC_WRITE;
    share = 0;
  }
  const HANDLE file =
      CreateFileA(argv[2], access, share, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE),
            file == INVALID_HANDLE_VALUE ? "0" : "1", 1, &n, nullptr);
  char c;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) &&
         n > 0) {
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return 0;
}
