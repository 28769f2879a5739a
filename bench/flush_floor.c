// The least a flushed in-place rewrite costs on this disk: every file
// named is written anew beside itself (as many bytes as it has, nothing
// read), flushed and renamed over its name, by THREADS threads taking the
// files in turn, in no order. For bench/compare.py; the files end up full
// of 'x'. The new file is written without a name (O_TMPFILE) and linked
// under a temporary name before the rename, as textswapc does: on ext4 a
// named temporary file made the flushes three times slower.
//
// usage: flush_floor THREADS FILE...
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char** files;
static int count;
static atomic_int next_file;
static char block[1 << 16];

// A file without a name in the directory of `path` where the system has
// them, else the named temporary file itself.
static int OpenTemp(const char* path, const char* temp, int* named) {
  char dir[4096];
  snprintf(dir, sizeof dir, "%s", path);
  const int fd = open(dirname(dir), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  *named = fd < 0;
  if (fd >= 0) return fd;
  return open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

static int Rewrite(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor", path);
  int named;
  const int fd = OpenTemp(path, temp, &named);
  if (fd < 0) return -1;
  for (off_t left = st.st_size; left > 0;) {
    const size_t n = left < (off_t)sizeof block ? (size_t)left : sizeof block;
    const ssize_t w = write(fd, block, n);
    if (w <= 0) return -1;
    left -= w;
  }
  if (fsync(fd) != 0) return -1;
  if (!named) {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) != 0)
      return -1;
  }
  if (close(fd) != 0) return -1;
  return rename(temp, path);
}

static void* Work(void* failed) {
  for (int i; (i = atomic_fetch_add(&next_file, 1)) < count;) {
    if (Rewrite(files[i]) != 0) {
      perror(files[i]);
      *(int*)failed = 1;
    }
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: flush_floor THREADS FILE...\n");
    return 2;
  }
  const int threads = atoi(argv[1]) > 0 ? atoi(argv[1]) : 1;
  files = argv + 2;
  count = argc - 2;
  memset(block, 'x', sizeof block);
  pthread_t* ids = calloc((size_t)threads, sizeof *ids);
  int* failed = calloc((size_t)threads, sizeof *failed);
  for (int t = 0; t < threads; ++t)
    pthread_create(&ids[t], NULL, Work, &failed[t]);
  int status = 0;
  for (int t = 0; t < threads; ++t) {
    pthread_join(ids[t], NULL);
    status |= failed[t];
  }
  return status;
}
