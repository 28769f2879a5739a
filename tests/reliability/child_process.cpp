/*
 * Starts textswapc with fork and execv, its output going to unlinked temporary files rather than
 * pipes, so a child that prints a lot does not block on a full pipe. The constructor launches,
 * Wait polls through Running until the end or the deadline, and Collect reads the captures back.
 * All of them depend on reaped_: once waitpid has taken the status, the pid may belong to another
 * process, so it must not be signalled or waited for again.
 */
#include "tests/reliability/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace reliability {
namespace {

// An unnamed file, so that nothing of the capture shows in the test's
// directories.
int UnnamedFile() {
  char name[] = "/tmp/textswap-capture-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(name);
  return fd;
}

// The child writes through a duplicate of the same open file, which shares its offset, so the
// position stands after the output and must be rewound first.
std::string ReadAll(int fd) {
  std::string text;
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t r; (r = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, r);
  return text;
}

}  // namespace

Child::Child(const Launch& launch) : timeout_seconds_(launch.timeout_seconds) {
  int in_fd = -1;
  if (launch.input) {
    in_fd = UnnamedFile();
    const std::string& text = *launch.input;
    if (::write(in_fd, text.data(), text.size()) !=
        static_cast<ssize_t>(text.size()))
      throw std::runtime_error("writing the scripted input failed");
    ::lseek(in_fd, 0, SEEK_SET);
  }
  out_fd_ = UnnamedFile();
  err_fd_ = UnnamedFile();

  std::vector<std::string> args = launch.args;
  args.insert(args.begin(), TEXTSWAPC_PATH);
  // These pointers lead into args, which must stay alive and unchanged until execv.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (in_fd >= 0) {
      ::dup2(in_fd, 0);
    } else {
      ::close(0);
    }
    ::dup2(out_fd_, 1);
    ::dup2(err_fd_, 2);
    if (in_fd > 2) ::close(in_fd);
    ::close(out_fd_);
    ::close(err_fd_);
    // A failed step here shows up in the parent as exit code 127, not as an exception.
    if (!launch.working_dir.empty() && ::chdir(launch.working_dir.c_str()) != 0)
      ::_exit(127);
    // Set after the fork, so the test process itself stays unlimited; execv keeps the limit.
    if (launch.file_size_limit != 0) {
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (in_fd >= 0) ::close(in_fd);
}

Child::~Child() {
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

bool Child::Running() {
  if (reaped_) return false;
  int status;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = status;
    return false;
  }
  return true;
}

void Child::Signal(int sig) {
  if (!reaped_) ::kill(pid_, sig);
}

Outcome Child::Kill() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
  return Collect(status_);
}

Outcome Child::Wait() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds_);
  while (Running()) {
    // Output written before the kill is still collected, normally with signal 9 and exit_code -1.
    if (std::chrono::steady_clock::now() > deadline) {
      Outcome o = Kill();
      o.timed_out = true;
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Collect(status_);
}

Outcome Child::Collect(int status) {
  Outcome o;
  if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  o.out = ReadAll(out_fd_);
  o.err = ReadAll(err_fd_);
  return o;
}

// The temporary Child lives until the full expression ends, so its files are still open while Wait
// reads them.
Outcome Run(const Launch& launch) { return Child(launch).Wait(); }

}  // namespace reliability
