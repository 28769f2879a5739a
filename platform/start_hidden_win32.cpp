#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "common/argument_quoting.h"
#include "platform/platform.h"
#include "platform/start_hidden.h"

namespace platform {
namespace {

// The command interpreter of the system directory, never one found in the
// current directory or on PATH.
std::string SystemInterpreter() {
  char dir[MAX_PATH];
  const UINT length = ::GetSystemDirectoryA(dir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(dir, length) + "\\cmd.exe";
}

// The shell's own result codes (at most 32) that are system error codes
// too; any other failure is told by GetLastError, which Wine leaves at
// ERROR_INVALID_WINDOW_HANDLE for a missing file.
DWORD StartErrorCode(const SHELLEXECUTEINFOA& info) {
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
bool FindBatchFile(const std::string& name, Error* error) {
  char found[MAX_PATH];
  if (::SearchPathA(nullptr, name.c_str(), nullptr, MAX_PATH, found, nullptr) !=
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
  const common::LeadBytes lead_bytes = ReadLeadBytes();
  std::string file = command[0];
  std::string parameters;
  if (common::IsBatchFile(command[0])) {
    // The shell would hand the parameters to the command interpreter as
    // they are, which reads & | < > ^ in them; it is started here instead,
    // with the parameters built for it.
    std::optional<std::string> for_batch =
        common::BuildBatchParameters(command, lead_bytes);
    if (!for_batch) return StartResult::kUnsafeForBatchFile;
    if (!FindBatchFile(command[0], error)) return StartResult::kFailed;
    file = SystemInterpreter();
    if (file.empty()) {
      Report(error, {Error::kSystem, ::GetLastError()});
      return StartResult::kFailed;
    }
    parameters = std::move(*for_batch);
  } else {
    parameters = common::BuildParameters(command, lead_bytes);
  }
  if (!common::FitsCommandLine(file, parameters))
    return StartResult::kCommandLineTooLong;

  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = 0;
  info.hwnd = nullptr;
  info.lpVerb = nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_HIDE;
  info.hInstApp = nullptr;
  if (ShellExecuteExA(&info)) return StartResult::kStarted;
  Report(error, {Error::kSystem, StartErrorCode(info)});
  return StartResult::kFailed;
}

}  // namespace platform
