/*
 * Mounts a tmpfs of a chosen size over a directory and detaches it in the destructor. The
 * constructor must first get the process into a mount namespace of its own; that is tried once,
 * and its result is kept in statics shared by all objects. A failed step leaves its reason in
 * why_, and the destructor then unmounts nothing.
 */
#include "tests/reliability/small_filesystem.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace reliability {
namespace {

bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream f(path);
  f << text;
  // The kernel judges the text when it is written out, so a refusal shows only after the flush.
  return static_cast<bool>(f.flush());
}

// Once per process: a private mount namespace, so that the mounts of this
// test are seen by its children and vanish with it.
bool EnterMountNamespace(std::string& why) {
  static int state = 0;  // 0 not tried, 1 inside, -1 failed
  static std::string failure;
  if (state == 0) {
    // Counts as failed until the last step succeeds, so an early return is remembered and not
    // tried again.
    state = -1;
    // Read before unshare: in a new user namespace the ids are unmapped until the maps are
    // written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      const std::string direct = std::strerror(errno);
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        failure =
            "unshare(CLONE_NEWNS): " + direct +
            "; unshare(CLONE_NEWUSER|CLONE_NEWNS): " + std::strerror(errno);
        why = failure;
        return false;
      }
      // Without this the kernel refuses an unprivileged gid_map. The maps make the caller root
      // inside: for uid 1000 the line is "0 1000 1".
      WriteProcFile("/proc/self/setgroups", "deny");
      if (!WriteProcFile("/proc/self/uid_map",
                         "0 " + std::to_string(uid) + " 1") ||
          !WriteProcFile("/proc/self/gid_map",
                         "0 " + std::to_string(gid) + " 1")) {
        failure = "cannot map the user into the user namespace";
        why = failure;
        return false;
      }
    }
    // A shared / would pass the new mount on to the host's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      failure = std::string("making / private: ") + std::strerror(errno);
      why = failure;
      return false;
    }
    state = 1;
  }
  why = failure;
  return state == 1;
}

}  // namespace

SmallFilesystem::SmallFilesystem(const std::string& dir, size_t bytes)
    : dir_(dir) {
  if (!EnterMountNamespace(why_)) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.c_str()) != 0) {
    why_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallFilesystem::~SmallFilesystem() {
  // MNT_DETACH works even while files on it are open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

unsigned long long SmallFilesystem::FreeBytes() const {
  struct statvfs st;
  if (::statvfs(dir_.c_str(), &st) != 0) return 0;
  // Free blocks times block size; a failed query also gives 0.
  return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
}

}  // namespace reliability
