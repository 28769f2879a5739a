/*
 * Runs programs with an exact command line, either to the end or, in HeldFile, for as long as an
 * object lives. RunRaw and RunLine differ only in the encoding flag they hand to the shared
 * launcher, while RunWithHandles and HeldFile go through Start, which passes on the caller's own
 * handles. HeldFile talks to its helper over two pipes: one byte back says whether the open
 * worked, and closing the other pipe ends the helper.
 */
#include "tests/win32/child_process.h"

#include "test_support/child_process.h"

namespace win32_test {
namespace {

bool Start(const std::string& application, std::string command_line, HANDLE in,
           HANDLE out, HANDLE err, const std::string& cwd,
           PROCESS_INFORMATION& pi) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  // CreateProcessA takes a writable, null-terminated buffer, hence the copy by value.
  command_line.push_back('\0');
  return CreateProcessA(application.c_str(), &command_line[0], nullptr, nullptr,
                        TRUE, 0, nullptr, cwd.empty() ? nullptr : cwd.c_str(),
                        &si, &pi) != 0;
}

Outcome RunCommandLine(const std::string& application,
                       const std::string& command_line, bool ansi,
                       const std::string& input, const std::string& cwd) {
  test_support::Launch launch;
  launch.program = application;
  launch.raw_command_line = command_line;
  launch.raw_is_ansi = ansi;
  launch.input = input;
  launch.working_dir = cwd;
  // Standard error lands in run.out too, which becomes Outcome::output.
  launch.merge_output = true;
  const test_support::Outcome run = test_support::Run(launch);
  return {run.exit_code, run.out};
}

}  // namespace

Outcome RunRaw(const std::string& application, const std::string& command_line,
               const std::string& input, const std::string& cwd) {
  return RunCommandLine(application, command_line, true, input, cwd);
}

Outcome RunLine(const std::string& application, const std::string& command_line,
                const std::string& input, const std::string& cwd) {
  return RunCommandLine(application, command_line, false, input, cwd);
}

int RunWithHandles(const std::string& application,
                   const std::string& command_line, const std::string& cwd,
                   HANDLE in, HANDLE out, HANDLE err) {
  PROCESS_INFORMATION pi;
  if (!Start(application, command_line, in, out, err, cwd, pi)) return -1;
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HeldFile::HeldFile(char mode, const std::string& path) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE child_in = nullptr;
  HANDLE child_out = nullptr;
  HANDLE ready = nullptr;
  if (!CreatePipe(&child_in, &release_, &sa, 0)) return;
  if (!CreatePipe(&ready, &child_out, &sa, 0)) {
    CloseHandle(child_in);
    return;
  }
  // Both pipes were made inheritable for the helper's ends. If it also inherited release_, its own
  // copy would keep its standard input from ever ending.
  SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ready, HANDLE_FLAG_INHERIT, 0);
  const std::string holder = test_support::BuiltProgram("hold_open");
  const std::string command =
      "hold_open " + std::string(1, mode) + " \"" + path + "\"";
  PROCESS_INFORMATION pi;
  if (Start(holder, command, child_in, child_out, child_out, "", pi)) {
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  // With this process's copies closed, a helper that dies before answering makes the read below
  // fail instead of block.
  CloseHandle(child_in);
  CloseHandle(child_out);
  char answer = 0;
  DWORD n = 0;
  // Blocks until the helper has tried the open, so held() is settled once the constructor returns.
  if (process_ != nullptr && ReadFile(ready, &answer, 1, &n, nullptr) && n == 1)
    held_ = answer == '1';
  CloseHandle(ready);
}

HeldFile::~HeldFile() {
  // Must come before the wait, since the helper exits only when its input ends.
  CloseHandle(release_);
  if (process_ != nullptr) {
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
  }
}

}  // namespace win32_test
