#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "common/argument_quoting.h"
#include "platform/platform.h"
#include "platform/start_hidden.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

// The command interpreter of the system directory, never one found in the
// current directory or on PATH.
std::wstring SystemInterpreter() {
  wchar_t dir[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(dir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return std::wstring(dir, length) + L"\\cmd.exe";
}

// The shell's own result codes (at most 32) that are system error codes
// too; any other failure is told by GetLastError, which Wine leaves at
// ERROR_INVALID_WINDOW_HANDLE for a missing file.
DWORD StartErrorCode(const SHELLEXECUTEINFOW& info) {
  const auto code = reinterpret_cast<INT_PTR>(info.hInstApp);
  switch (code) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
    case SE_ERR_ACCESSDENIED:
    case SE_ERR_OOM:
    case ERROR_BAD_FORMAT:
      return static_cast<DWORD>(code);
    case SE_ERR_SHARE:
      return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
      return ERROR_NO_ASSOCIATION;
    case SE_ERR_DLLNOTFOUND:
      return ERROR_DLL_NOT_FOUND;
  }
  return ::GetLastError();
}

// The command interpreter says that a batch file is missing only in its
// hidden window, so the file is looked for first, everywhere the shell
// would find a program (a superset of where the interpreter looks).
bool FindBatchFile(const std::wstring& name, Error* error) {
  wchar_t found[MAX_PATH];
  if (::SearchPathW(nullptr, name.c_str(), nullptr, MAX_PATH, found, nullptr) !=
      0)
    return true;
  Report(error, {Error::kSystem, ::GetLastError()});
  return false;
}

}  // namespace

StartResult StartHidden(const std::vector<std::string>& command, Error* error) {
  if (command.empty()) {
    Report(error, {Error::kSystem, ERROR_FILE_NOT_FOUND});
    return StartResult::kFailed;
  }
  // The command is UTF-8, in which no byte of a character is a quote, a
  // backslash or a blank: it is quoted byte by byte.
  const std::optional<std::wstring> program = WideText(command[0], error);
  if (!program) return StartResult::kFailed;
  std::wstring file = *program;
  std::string parameters;
  if (common::IsBatchFile(command[0])) {
    // The shell would hand the parameters to the command interpreter as
    // they are, which reads & | < > ^ in them; it is started here instead,
    // with the parameters built for it.
    std::optional<std::string> for_batch =
        common::BuildBatchParameters(command, {});
    if (!for_batch) return StartResult::kUnsafeForBatchFile;
    if (!FindBatchFile(*program, error)) return StartResult::kFailed;
    file = SystemInterpreter();
    if (file.empty()) {
      Report(error, {Error::kSystem, ::GetLastError()});
      return StartResult::kFailed;
    }
    parameters = std::move(*for_batch);
  } else {
    parameters = common::BuildParameters(command, {});
  }
  const std::optional<std::wstring> wide_parameters =
      WideText(parameters, error);
  if (!wide_parameters) return StartResult::kFailed;
  if (!common::FitsCommandLine(file.size(), wide_parameters->size()))
    return StartResult::kCommandLineTooLong;

  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = 0;
  info.hwnd = nullptr;
  info.lpVerb = nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = wide_parameters->c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_HIDE;
  info.hInstApp = nullptr;
  if (ShellExecuteExW(&info)) return StartResult::kStarted;
  Report(error, {Error::kSystem, StartErrorCode(info)});
  return StartResult::kFailed;
}

}  // namespace platform
