/*
 * Chains begin, write and commit of one atomic save, stopping at the first that fails.
 */
#include "test_support/save_file.h"

#include <memory>

#include "platform/platform.h"

namespace test_support {

bool SaveFileAtomic(const std::string& path, std::string_view bytes) {
  const std::unique_ptr<platform::AtomicSave> save = platform::BeginSave(path);
  return save && save->Write(bytes) && save->Commit();
}

}  // namespace test_support
