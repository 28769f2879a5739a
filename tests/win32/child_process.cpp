#include "tests/win32/child_process.h"

#include <vector>

#include "common/characters.h"
#include "platform/platform.h"

namespace win32_test {
namespace {

// A temporary file, removed once its last handle is closed; inheritable so
// that a child can use it as a standard handle.
HANDLE InheritableTempFile() {
  char dir[MAX_PATH];
  char name[MAX_PATH];
  if (GetTempPathA(MAX_PATH, dir) == 0 ||
      GetTempFileNameA(dir, "tst", 0, name) == 0)
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &sa, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

bool Start(const std::string& application, std::string command_line,
           const std::string& cwd, HANDLE in, HANDLE out,
           PROCESS_INFORMATION& pi) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = out;
  command_line.push_back('\0');
  return CreateProcessA(application.c_str(), &command_line[0], nullptr, nullptr,
                        TRUE, 0, nullptr, cwd.empty() ? nullptr : cwd.c_str(),
                        &si, &pi) != 0;
}

}  // namespace

Outcome RunRaw(const std::string& application, const std::string& command_line,
               const std::string& input, const std::string& cwd) {
  Outcome outcome;
  const HANDLE in = InheritableTempFile();
  const HANDLE out = InheritableTempFile();
  DWORD n = 0;
  PROCESS_INFORMATION pi;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
      (input.empty() ||
       WriteFile(in, input.data(), static_cast<DWORD>(input.size()), &n,
                 nullptr)) &&
      SetFilePointer(in, 0, nullptr, FILE_BEGIN) == 0 &&
      Start(application, command_line, cwd, in, out, pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    outcome.exit_code = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    SetFilePointer(out, 0, nullptr, FILE_BEGIN);
    char buf[4096];
    while (ReadFile(out, buf, sizeof buf, &n, nullptr) && n > 0)
      outcome.output.append(buf, n);
  }
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return outcome;
}

std::string SiblingProgram(const std::string& name) {
  const std::string self = platform::ProgramPath();
  return self.substr(0, common::FindLastCharacterOf(self, "\\",
                                                    platform::ReadLeadBytes()) +
                            1) +
         name;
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
  SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ready, HANDLE_FLAG_INHERIT, 0);
  const std::string holder = SiblingProgram("hold_open.exe");
  const std::string command =
      "hold_open " + std::string(1, mode) + " \"" + path + "\"";
  PROCESS_INFORMATION pi;
  if (Start(holder, command, "", child_in, child_out, pi)) {
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  CloseHandle(child_in);
  CloseHandle(child_out);
  char answer = 0;
  DWORD n = 0;
  if (process_ != nullptr && ReadFile(ready, &answer, 1, &n, nullptr) && n == 1)
    held_ = answer == '1';
  CloseHandle(ready);
}

HeldFile::~HeldFile() {
  CloseHandle(release_);
  if (process_ != nullptr) {
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
  }
}

}  // namespace win32_test
