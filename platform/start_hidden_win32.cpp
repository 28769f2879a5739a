#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "launcher/argument_quoting.h"
#include "platform/start_hidden.h"

namespace platform {

StartResult StartHidden(const std::vector<std::string>& command) {
  if (command.empty()) return StartResult::kFailed;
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
  return ShellExecuteExA(&info) ? StartResult::kStarted : StartResult::kFailed;
}

}  // namespace platform
