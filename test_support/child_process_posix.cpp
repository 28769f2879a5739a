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

#include "platform/platform.h"
#include "test_support/child_process.h"

namespace test_support {
namespace {

// An unnamed file, so that nothing of the capture shows in the test's
// directories.
int UnnamedFile() {
  char name[] = "/tmp/textswap-capture-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(name);
  // Without a name the file lives until its last descriptor closes, the child's copies included.
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  // -1 marks a stream with no capture of its own: merged, or sent to an output file.
  if (fd < 0) return text;
  // The offset is shared with the child's duplicates and stands after the last write, hence the
  // rewind.
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t r; (r = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, r);
  return text;
}

}  // namespace

struct Child::Process {
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  int timeout_seconds = 0;
  bool reaped = false;
  int status = 0;

  Outcome Collect() const {
    Outcome o;
    // A child that returned 3 gives exit_code 3 and signal 0; one ended by SIGKILL gives signal 9
    // and keeps exit_code -1.
    if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    o.out = ReadAll(out_fd);
    o.err = ReadAll(err_fd);
    return o;
  }
};

Child::Child(const Launch& launch) : process_(std::make_unique<Process>()) {
  Process& p = *process_;
  p.timeout_seconds = launch.timeout_seconds;
  int in_fd = -1;
  if (launch.input) {
    // The input is complete and rewound before the fork, because the child inherits the offset
    // too.
    in_fd = UnnamedFile();
    const std::string& text = *launch.input;
    if (::write(in_fd, text.data(), text.size()) !=
        static_cast<ssize_t>(text.size()))
      throw std::runtime_error("writing the scripted input failed");
    ::lseek(in_fd, 0, SEEK_SET);
  }
  int out_fd;
  if (!launch.output_file.empty()) {
    out_fd =
        ::open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0) throw std::runtime_error("cannot create the output file");
  } else {
    out_fd = p.out_fd = UnnamedFile();
    if (!launch.merge_output) p.err_fd = UnnamedFile();
  }
  // When merged, both streams share one descriptor and so one offset, which keeps their output in
  // order.
  const int err_fd = p.err_fd >= 0 ? p.err_fd : out_fd;

  std::vector<std::string> args = launch.args;
  args.insert(args.begin(), launch.program);
  std::vector<char*> argv;
  // These pointers lead into `args`, which must not change before execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  p.pid = ::fork();
  if (p.pid < 0) throw std::runtime_error("fork failed");
  // The child leaves by _exit, so the test's exit handlers and copied stdio buffers do not run
  // twice. A failed chdir, setrlimit or execv reaches the parent as exit code 127.
  if (p.pid == 0) {
    if (in_fd >= 0) {
      ::dup2(in_fd, 0);
    } else {
      ::close(0);
    }
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    for (const int fd : {in_fd, out_fd, err_fd})
      if (fd > 2) ::close(fd);
    if (!launch.working_dir.empty() && ::chdir(launch.working_dir.c_str()) != 0)
      ::_exit(127);
    if (launch.file_size_limit != 0) {
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (in_fd >= 0) ::close(in_fd);
  if (out_fd != p.out_fd) ::close(out_fd);
}

Child::~Child() {
  Process& p = *process_;
  if (!p.reaped && p.pid > 0) {
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, nullptr, 0);
  }
  if (p.out_fd >= 0) ::close(p.out_fd);
  if (p.err_fd >= 0) ::close(p.err_fd);
}

long Child::Id() const { return process_->pid; }

bool Child::Running() {
  Process& p = *process_;
  if (p.reaped) return false;
  int status;
  if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
    p.reaped = true;
    p.status = status;
    return false;
  }
  return true;
}

void Child::Signal(int sig) {
  if (!process_->reaped) ::kill(process_->pid, sig);
}

Outcome Child::Kill() {
  Process& p = *process_;
  // A child already reaped keeps the status it ended with.
  if (!p.reaped) {
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, &p.status, 0);
    p.reaped = true;
  }
  return p.Collect();
}

Outcome Child::Wait() {
  // The time counts from this call, not from the launch.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(process_->timeout_seconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      Outcome o = Kill();
      o.timed_out = true;
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return process_->Collect();
}

Outcome Run(const Launch& launch) { return Child(launch).Wait(); }

std::string ProgramTextOfAnsi(const std::string& ansi) { return ansi; }

std::string BuiltProgram(const std::string& name) {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.rfind('/') + 1) + name;
}

}  // namespace test_support
