#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/start_hidden.h"

extern char** environ;

namespace platform {
namespace {

// Runs in the intermediate child: 0 when the program was executed, else
// the errno of the failure (which fits an exit status). glibc's
// posix_spawn reports a failed exec as its return value.
int SpawnDetached(char* const* argv) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0)
    return rc;
  if (const int rc = posix_spawnattr_init(&attr); rc != 0) return rc;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // Nor may it hold our caller's other descriptors, such as a pipe that
  // the caller reads to its end.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // A clean signal state, so that what our caller ignored or blocked does
  // not leak into a program that outlives us.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  return posix_spawnp(&pid, argv[0], &actions, &attr, argv, environ);
}

}  // namespace

StartResult StartHidden(const std::vector<std::string>& command, Error* error) {
  if (command.empty() || command[0].empty()) {
    Report(error, {Error::kSystem, ENOENT});
    return StartResult::kFailed;
  }
  std::vector<char*> argv;
  for (const std::string& arg : command)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The program is spawned by a short-lived intermediate child that exits
  // at once, so the program is adopted and reaped by init (or the nearest
  // subreaper) whatever our caller does, and we wait only for the
  // intermediate, whose exit status carries the spawn result. A SIGCHLD
  // ignored by our caller would make the status unreadable, so the default
  // is put back for the wait.
  struct sigaction dfl = {}, old;
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGCHLD, &dfl, &old);
  StartResult result = StartResult::kFailed;
  const pid_t child = fork();
  if (child == 0) _exit(SpawnDetached(argv.data()));  // no atexit, no flush
  if (child < 0) Report(error, LastSystemError());
  if (child > 0) {
    int status;
    pid_t w;
    do {
      w = waitpid(child, &status, 0);
    } while (w < 0 && errno == EINTR);
    if (w == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      result = StartResult::kStarted;
    else if (w == child && WIFEXITED(status))
      Report(error,
             {Error::kSystem, static_cast<std::uint32_t>(WEXITSTATUS(status))});
    else
      Report(error, {Error::kSystem, ECHILD});
  }
  sigaction(SIGCHLD, &old, nullptr);
  return result;
}

}  // namespace platform
