// A whole file saved through the platform's atomic save, for tests that
// need a file written the way the product writes one.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The whole of `bytes` as one save; false where BeginSave refuses or a
// step fails.
bool SaveFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace test_support
