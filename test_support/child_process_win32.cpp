#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "common/characters.h"
#include "common/utf16.h"
#include "platform/platform.h"
#include "test_support/child_process.h"

namespace test_support {
namespace {

// A temporary file, removed once its last handle is closed; inheritable so
// that a child can use it as a standard handle.
HANDLE InheritableTempFile() {
  char dir[MAX_PATH];
  char name[MAX_PATH];
  // With 0 as its number GetTempFileNameA picks a free name and creates the file, so CREATE_ALWAYS
  // below reopens an existing one.
  if (GetTempPathA(MAX_PATH, dir) == 0 ||
      GetTempFileNameA(dir, "tst", 0, name) == 0)
    throw std::runtime_error("no temporary file");
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  const HANDLE file = CreateFileA(
      name, GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
      nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::runtime_error("no temporary file");
  return file;
}

// Serves the NUL device and the caller's output file; unlike the temporary files, the latter stays
// on disk after the last handle closes.
HANDLE InheritableFile(const char* path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  const HANDLE file =
      CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                  creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::runtime_error(std::string("cannot open ") + path);
  return file;
}

std::string ReadAll(HANDLE file) {
  std::string text;
  if (file == nullptr) return text;
  // The child's inherited handle moves this same file pointer, so reading starts with a rewind.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buf[4096];
  DWORD n = 0;
  // A successful read of 0 bytes is the end of the file.
  while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0)
    text.append(buf, n);
  return text;
}

// One argument as the C runtime (and common's splitter) reads it back: a
// backslash before a quote makes the quote literal, so the quoted section
// (needed for blanks) ends right after the last blank or tab, never after
// a backslash.
std::string Quoted(const std::string& arg) {
  auto escaped = [](const std::string& s) {
    std::string out;
    for (const char c : s) {
      if (c == '"') out.push_back('\\');
      out.push_back(c);
    }
    return out;
  };
  // Without the pair of quotes an empty argument would vanish between the blanks.
  if (arg.empty()) return "\"\"";
  const std::size_t last_blank = arg.find_last_of(" \t");
  if (last_blank == std::string::npos) return escaped(arg);
  return "\"" + escaped(arg.substr(0, last_blank + 1)) + "\"" +
         escaped(arg.substr(last_blank + 1));
}

// Paths and arguments in UTF-8, as the programs hold them.
std::wstring Wide(const std::string& text) {
  const std::optional<std::u16string> wide = common::Utf16FromUtf8(text);
  if (!wide) throw std::runtime_error("not UTF-8: " + text);
  return std::wstring(wide->begin(), wide->end());
}

// A raw command line goes out as its bytes in the ANSI code page, as the
// system passes them on; the rest in UTF-16.
bool Start(const Launch& launch, STARTUPINFOW& si, PROCESS_INFORMATION& pi) {
  const std::wstring program = Wide(launch.program);
  std::wstring command_line;
  if (launch.raw_command_line && !launch.raw_is_ansi) {
    command_line = Wide(*launch.raw_command_line);
  } else if (launch.raw_command_line) {
    const std::string& raw = *launch.raw_command_line;
    const int size = MultiByteToWideChar(
        CP_ACP, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    command_line.resize(static_cast<size_t>(size));
    if (size > 0)
      MultiByteToWideChar(CP_ACP, 0, raw.data(), static_cast<int>(raw.size()),
                          &command_line[0], size);
  } else {
    std::string line = "\"" + launch.program + "\"";
    for (const std::string& arg : launch.args) line += " " + Quoted(arg);
    command_line = Wide(line);
  }
  command_line.push_back(L'\0');
  const std::wstring cwd = Wide(launch.working_dir);
  return CreateProcessW(program.c_str(), &command_line[0], nullptr, nullptr,
                        TRUE, 0, nullptr, cwd.empty() ? nullptr : cwd.c_str(),
                        &si, &pi) != 0;
}

}  // namespace

struct Child::Process {
  HANDLE process = nullptr;
  HANDLE out = nullptr;
  HANDLE err = nullptr;
  int timeout_seconds = 0;

  Outcome Collect(bool timed_out) const {
    Outcome o;
    o.timed_out = timed_out;
    DWORD code = 0;
    // After a timeout the code would be the one given to TerminateProcess, so exit_code is left at
    // -1.
    if (process != nullptr && !timed_out && GetExitCodeProcess(process, &code))
      o.exit_code = static_cast<int>(code);
    o.out = ReadAll(out);
    o.err = ReadAll(err);
    return o;
  }
};

Child::Child(const Launch& launch) : process_(std::make_unique<Process>()) {
  Process& p = *process_;
  p.timeout_seconds = launch.timeout_seconds;
  HANDLE in;
  if (launch.input) {
    in = InheritableTempFile();
    DWORD n = 0;
    const std::string& text = *launch.input;
    if (!text.empty() &&
        !WriteFile(in, text.data(), static_cast<DWORD>(text.size()), &n,
                   nullptr))
      throw std::runtime_error("writing the scripted input failed");
    SetFilePointer(in, 0, nullptr, FILE_BEGIN);
  } else {
    in = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  }
  HANDLE out;
  if (!launch.output_file.empty()) {
    out = InheritableFile(launch.output_file.c_str(), GENERIC_WRITE,
                          CREATE_ALWAYS);
  } else {
    out = p.out = InheritableTempFile();
    if (!launch.merge_output) p.err = InheritableTempFile();
  }

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = p.err != nullptr ? p.err : out;
  PROCESS_INFORMATION pi;
  if (Start(launch, si, pi)) {
    CloseHandle(pi.hThread);
    p.process = pi.hProcess;
  }
  CloseHandle(in);
  if (out != p.out) CloseHandle(out);
}

Child::~Child() {
  Process& p = *process_;
  if (p.process != nullptr) {
    // A wait of 0 ms only asks whether the process still runs.
    if (WaitForSingleObject(p.process, 0) == WAIT_TIMEOUT) {
      TerminateProcess(p.process, 99);
      WaitForSingleObject(p.process, INFINITE);
    }
    CloseHandle(p.process);
  }
  if (p.out != nullptr) CloseHandle(p.out);
  if (p.err != nullptr) CloseHandle(p.err);
}

long Child::Id() const {
  return static_cast<long>(GetProcessId(process_->process));
}

bool Child::Running() {
  return process_->process != nullptr &&
         WaitForSingleObject(process_->process, 0) == WAIT_TIMEOUT;
}

void Child::Signal(int) {
  if (Running()) {
    TerminateProcess(process_->process, 99);
    WaitForSingleObject(process_->process, INFINITE);
  }
}

Outcome Child::Kill() {
  // Asked before the termination, so that a child killed here reports -1 instead of 99, while one
  // that had already ended keeps its own code.
  const bool running = Running();
  if (running) {
    TerminateProcess(process_->process, 99);
    WaitForSingleObject(process_->process, INFINITE);
  }
  Outcome o = process_->Collect(false);
  if (running) o.exit_code = -1;
  return o;
}

Outcome Child::Wait() {
  Process& p = *process_;
  if (p.process == nullptr) return p.Collect(false);
  // Milliseconds, counted from this call: 120 seconds become 120000.
  const DWORD ms = static_cast<DWORD>(p.timeout_seconds) * 1000;
  if (WaitForSingleObject(p.process, ms) == WAIT_OBJECT_0)
    return p.Collect(false);
  // Kill's outcome is dropped and the captures are read again, which works because ReadAll rewinds
  // first.
  Kill();
  return p.Collect(true);
}

Outcome Run(const Launch& launch) { return Child(launch).Wait(); }

std::string ProgramTextOfAnsi(const std::string& ansi) {
  const int length = static_cast<int>(ansi.size());
  const int size =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  std::wstring units(static_cast<size_t>(size), L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, &units[0], size);
  return common::Utf8FromUtf16(std::u16string(units.begin(), units.end()));
}

std::string BuiltProgram(const std::string& name) {
  const std::string self = platform::ProgramPath();
  // The lead bytes matter because the second byte of a double-byte character may be 0x5C, which is
  // no separator.
  const std::size_t sep =
      common::FindLastCharacterOf(self, "/\\", platform::ReadLeadBytes());
  return self.substr(0, sep + 1) + name + ".exe";
}

}  // namespace test_support
