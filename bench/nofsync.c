/* For the benchmark only: measures what the flush before an in-place
   rename costs, by making it free. Never linked into the tools. */
int fsync(int fd) {
  (void)fd;
  return 0;
}
int fdatasync(int fd) {
  (void)fd;
  return 0;
}
