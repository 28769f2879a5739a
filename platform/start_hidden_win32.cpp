#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "launcher/argument_quoting.h"
#include "platform/start_hidden.h"

namespace platform {

namespace {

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

}  // namespace

StartResult StartHidden(const std::vector<std::string>& command, Error* error) {
  if (command.empty()) {
    Report(error, {Error::kSystem, ERROR_FILE_NOT_FOUND});
    return StartResult::kFailed;
  }
  const std::string parameters = quietrun::BuildParameters(command);
  if (!quietrun::FitsCommandLine(command[0], parameters))
    return StartResult::kCommandLineTooLong;

  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = 0;
  info.hwnd = nullptr;
  info.lpVerb = nullptr;
  info.lpFile = command[0].c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_HIDE;
  info.hInstApp = nullptr;
  if (ShellExecuteExA(&info)) return StartResult::kStarted;
  Report(error, {Error::kSystem, StartErrorCode(info)});
  return StartResult::kFailed;
}

}  // namespace platform
