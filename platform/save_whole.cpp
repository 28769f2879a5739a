/*
 * Saves a whole file through one AtomicSave, stopping at the first step that fails.
 */
#include "platform/platform.h"

namespace platform {

bool SaveFileAtomic(const std::string& path, std::string_view bytes) {
  const std::unique_ptr<AtomicSave> save = BeginSave(path);
  return save && save->Write(bytes) && save->Commit();
}

}  // namespace platform
