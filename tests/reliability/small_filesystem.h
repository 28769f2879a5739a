// A small tmpfs for disk-full tests, mounted in a mount namespace of the
// test process so that nothing is left mounted if the test dies. As root
// the namespace is made directly; otherwise through a user namespace.
#pragma once

#include <string>

namespace reliability {

class SmallFilesystem {
 public:
  // Mounts a tmpfs of `bytes` on the existing directory `dir`. On failure
  // mounted() is false and why() tells the reason.
  SmallFilesystem(const std::string& dir, size_t bytes);
  ~SmallFilesystem();
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Bytes still free on the filesystem.
  unsigned long long FreeBytes() const;

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace reliability
