#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/acl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/directory_entries_posix.h"
#include "platform/ini_parser.h"
#include "platform/platform.h"
#include "platform/wildcard.h"

namespace platform {
namespace {

// Splits at the last "/": ("dir/", "name"); ("", name) without one.
std::pair<std::string, std::string> SplitDir(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// The kernel's rule for links in shared directories (fs.protected_symlinks),
// which does not reach the links a save resolves itself: in a sticky
// world-writable directory such as /tmp, a link is followed only when it
// belongs to the caller or to the directory's owner. Otherwise another
// user could point the save at any file the caller may write.
bool MayFollow(const std::string& link_path, const struct stat& link_st) {
  if (link_st.st_uid == ::geteuid()) return true;
  const std::string dir = SplitDir(link_path).first;
  struct stat dir_st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &dir_st) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (dir_st.st_mode & kShared) != kShared ||
         link_st.st_uid == dir_st.st_uid;
}

// The file a save must replace: `path` itself, or the end of its symlink
// chain, with its status (nothing there: a new file). Nothing for a
// dangling or looping link, nor for one that MayFollow refuses.
struct ResolvedTarget {
  std::string path;
  std::optional<struct stat> existing;  // nothing for a new file
};
std::optional<ResolvedTarget> ResolveSaveTarget(const std::string& path,
                                                Error* error) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT && hops == 0) return ResolvedTarget{target, {}};
      Report(error,
             errno == ENOENT ? Error{Error::kDanglingLink} : LastSystemError());
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return ResolvedTarget{target, st};
    if (!MayFollow(target, st)) {
      Report(error, {Error::kForeignLink});
      return std::nullopt;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t len = ::readlink(target.c_str(), &link[0], link.size());
    if (len < 0 || static_cast<size_t>(len) >= link.size()) {
      Report(error, len < 0 ? LastSystemError() : Error{Error::kDanglingLink});
      return std::nullopt;
    }
    link.resize(static_cast<size_t>(len));
    if (link[0] != '/') link = SplitDir(target).first + link;
    target = link;
  }
  Report(error, {Error::kDanglingLink});
  return std::nullopt;
}

// Why something that is not a regular file cannot be loaded or saved.
Error FileKindError(const struct stat& st) {
  return {S_ISDIR(st.st_mode) ? Error::kIsDirectory : Error::kNotRegularFile};
}

// Why a file could not be made in the directory of a save.
Error CreateError() {
  if (errno == ENOENT || errno == ENOTDIR) return {Error::kNoOutputDirectory};
  return LastSystemError();
}

// The file a save replaces or creates, as BeginSave judges it before it
// makes anything.
std::optional<ResolvedTarget> CheckSaveTarget(const std::string& path,
                                              Error* error) {
  std::optional<ResolvedTarget> target = ResolveSaveTarget(path, error);
  if (!target || !target->existing) return target;
  if (!S_ISREG(target->existing->st_mode)) {
    Report(error, FileKindError(*target->existing));
    return std::nullopt;
  }
  if (::access(target->path.c_str(), W_OK) != 0) {
    Report(error,
           errno == EACCES ? Error{Error::kReadOnly} : LastSystemError());
    return std::nullopt;
  }
  return target;
}

}  // namespace

PathStyle NativePathStyle() { return PathStyle{false}; }

std::string NameKey(const std::string& name) { return name; }

std::vector<std::string> FindFiles(const std::string& pattern, Error* error) {
  std::vector<std::string> names;
  // Named, not bound: the lambda below takes them, which clang 14 refuses
  // for structured bindings.
  const std::pair<std::string, std::string> split = SplitDir(pattern);
  const std::string& dir = split.first;
  const std::string& name_pattern = split.second;
  // Closed also when an allocation below throws.
  const std::unique_ptr<DIR, int (*)(DIR*)> d(
      ::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (d == nullptr) {
    if (errno != ENOENT && errno != ENOTDIR)
      Report(error, LastSystemError());
    else if (dir.find_first_of("*?") == std::string::npos)
      Report(error, {Error::kNoDirectory});
    return names;
  }
  const bool dot_pattern = !name_pattern.empty() && name_pattern[0] == '.';
  const bool complete = EachEntry(d.get(), [&](const dirent& e) {
    const std::string_view name = e.d_name;
    if (name[0] == '.' && !dot_pattern) return;
    if (!WildcardMatch(name_pattern, name)) return;
    // The entry's own type spares a stat; a link or an unknown type needs
    // one to tell what it is.
    struct stat st;
    if (e.d_type != DT_REG &&
        (::stat((dir + e.d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
      return;
    names.emplace_back(name);
  });
  if (!complete) Report(error, LastSystemError());
  // Name order, so that a run is the same on every file system.
  std::sort(names.begin(), names.end());
  return names;
}

bool OutputExists(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return !S_ISDIR(st.st_mode);
  if (::stat(path.c_str(), &st) != 0) return true;  // dangling symlink
  return !S_ISDIR(st.st_mode);
}

namespace {

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev),
                static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.id = IdOf(st);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                   st.st_mtim.tv_nsec;
  // A write that keeps the size and sets the time back still moves this.
  stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 +
                  st.st_ctim.tv_nsec;
  return stamp;
}

}  // namespace

std::optional<FileStamp> StampFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}

bool HasStamp(const std::string& path, const FileStamp& stamp) {
  return StampFile(path) == stamp;
}

std::string FinalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return errno == ENOENT ? FinalPathOfNewFile(path) : path;
}

std::string FinalPathOfNewFile(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  char resolved[PATH_MAX];
  if (::realpath(dir.c_str(), resolved) == nullptr) return path;
  std::string final = resolved;
  if (final != "/") final += '/';
  return final + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string FinalPaths::OfFile(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string_view dir = std::string_view(path).substr(
      0, slash == std::string::npos ? 0 : slash + 1);
  const std::string_view name = std::string_view(path).substr(dir.size());
  if (final_dir_.empty() || dir != dir_) {
    dir_ = dir;
    const std::string final = FinalPathOfNewFile(path);
    final_dir_ = final.substr(0, final.size() - name.size());
  }
  return final_dir_ + std::string(name);
}

namespace {

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const struct stat& st)
      : fd_(fd),
        size_(static_cast<std::uint64_t>(st.st_size)),
        stamp_(StampOf(st)) {}
  ~PosixInputFile() override { ::close(fd_); }
  std::uint64_t Size() const override { return size_; }
  std::int64_t Read(char* data, std::size_t size) override {
    ssize_t r;
    do {
      r = ::read(fd_, data, size);
    } while (r < 0 && errno == EINTR);
    if (r < 0) error_ = LastSystemError();
    return r;
  }
  bool Rewind() override {
    if (::lseek(fd_, 0, SEEK_SET) == 0) return true;
    error_ = LastSystemError();
    return false;
  }
  std::optional<FileId> Id() override { return stamp_.id; }
  std::optional<FileStamp> Stamp() override { return stamp_; }

 private:
  int fd_;
  std::uint64_t size_;
  FileStamp stamp_;
};

}  // namespace

std::unique_ptr<InputFile> OpenInput(const std::string& path, Error* error) {
  // O_NONBLOCK so that a FIFO never blocks the open; it is refused below.
  // It has no effect on the reads of a regular file.
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Report(error, LastSystemError());
    return nullptr;
  }
  struct stat st;
  const bool stat_failed = ::fstat(fd, &st) != 0;
  if (stat_failed || !S_ISREG(st.st_mode)) {
    Report(error, stat_failed ? LastSystemError() : FileKindError(st));
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd, st);
}

namespace {

// Fills the "XXXXXX" at the end of `temp` with a name for attempt
// `attempt`.
void FillTempName(std::string& temp, int attempt) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t x = temp.size() - 6;
  std::uint64_t bits;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    // The name needs to be unlikely, not secret: O_EXCL or the link keeps
    // it ours.
    bits = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
           static_cast<std::uint64_t>(
               std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(attempt);
  }
  for (size_t i = 0; i < 6; ++i, bits /= 62) temp[x + i] = kLetters[bits % 62];
}

constexpr int kTempAttempts = 100;

// Creates `temp`, whose name ends in "XXXXXX", under a name of its own:
// the X's are replaced until the name is one nobody holds.
int CreateUniqueFile(std::string& temp, mode_t mode) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    FillTempName(temp, attempt);
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The hidden temporary name beside `target`, ending in "XXXXXX".
std::string TempNameBeside(const std::string& target) {
  const auto [dir, name] = SplitDir(target);
  std::string temp = dir + "." + name + ".XXXXXX";
  if (temp.size() - dir.size() > NAME_MAX) temp = dir + ".textswap.XXXXXX";
  return temp;
}

// The temporary file of the save in progress, for the interrupt handler,
// which may make only async-signal-safe calls: the path is copied here
// beforehand, and unlink is all the handler does with it.
char g_unfinished_path[PATH_MAX];
volatile sig_atomic_t g_has_unfinished = 0;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int sig : kInterrupts) ::sigaddset(&set, sig);
  return set;
}

// Holds interrupts back while a temporary file comes into being or changes
// hands (renamed, linked, removed), so that the handler sees it registered
// exactly while it is there and ours. A held interrupt comes right after.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    const sigset_t set = InterruptSet();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t old_;
};

// Called with interrupts held.
void RegisterUnfinished(const std::string& path) {
  if (path.size() >= sizeof g_unfinished_path) return;
  std::memcpy(g_unfinished_path, path.c_str(), path.size() + 1);
  g_has_unfinished = 1;
}

// Called with interrupts held. Only the save that registered last is the
// one in progress; an older one going leaves it registered.
void UnregisterUnfinished(const std::string& path) {
  if (g_has_unfinished && path == g_unfinished_path) g_has_unfinished = 0;
}

void OnInterrupt(int sig) {
  if (g_has_unfinished) ::unlink(g_unfinished_path);
  // Reset here, not on entry (SA_RESETHAND): a second interrupt that came
  // between the reset and the blocking of the first would end the process
  // before the unlink. Raised again once unblocked, the signal ends it the
  // way it would have without us.
  ::signal(sig, SIG_DFL);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// Copies an extended attribute that has no special rule in the system's
// list (/etc/xattr.conf): not an ACL, which TakeOverAccess sets itself,
// nor one the list says to skip.
int IsPlainAttribute(const char* name, struct error_context* context) {
  return ::attr_copy_action(name, context) == 0;
}

// Copies the plain extended attributes of `old_path` to `fd`, which may
// have no name (the library's copy works on names). An attribute that
// cannot be read or set stays behind.
void CopyPlainAttributes(const std::string& old_path, int fd) {
  const char* path = old_path.c_str();
  const ssize_t room = ::llistxattr(path, nullptr, 0);
  if (room <= 0) return;
  std::string names(static_cast<size_t>(room), '\0');
  const ssize_t len = ::llistxattr(path, names.data(), names.size());
  if (len <= 0) return;
  names.resize(static_cast<size_t>(len));
  std::string value;
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    if (!IsPlainAttribute(name, nullptr)) continue;
    const ssize_t size = ::lgetxattr(path, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = ::lgetxattr(path, name, value.data(), value.size());
    if (got >= 0)
      ::fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0);
  }
}

// Gives the replacement `fd` what the old file had besides its
// bytes: owner and group where we may (as root), the extended attributes
// the user may set, the mode bits and the access ACL. The ACL is set whole,
// so that entries the replacement inherited from the directory's default
// ACL go: it never grants more than the old file did. False when the mode
// or the ACL cannot be set.
bool TakeOverAccess(const std::string& old_path, const struct stat& old_st,
                    int fd) {
  // First: a change of owner clears the set-id bits.
  if (::fchown(fd, old_st.st_uid, old_st.st_gid) != 0) {
  }
  // An attribute the user may not set (trusted.*, security.* as a user)
  // stays behind; none of them grants access.
  CopyPlainAttributes(old_path, fd);
  if (::fchmod(fd, old_st.st_mode & 07777) != 0) return false;
  const acl_t acl = ::acl_get_file(old_path.c_str(), ACL_TYPE_ACCESS);
  // A file system without ACLs: the mode bits are all there is.
  if (acl == nullptr) return errno == ENOTSUP;
  const bool ok = ::acl_set_fd(fd, acl) == 0 ||
                  (errno == ENOTSUP && ::acl_equiv_mode(acl, nullptr) == 0);
  ::acl_free(acl);
  return ok;
}

#ifdef O_TMPFILE
// An unnamed file gets its name through /proc/self/fd, which a system
// either has or has not for the whole run.
bool CanLinkUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}
#endif

// The file a save writes before it takes the path's place. Where the
// system has O_TMPFILE and /proc, it is written without a name, so that a
// failure, a kill or an interrupt on any thread leaves nothing behind: a
// new file is linked at the path once whole (one directory entry instead
// of a temporary name and a rename); a replacement is linked under a
// hidden temporary name and renamed over the path at once, interrupts
// held. Elsewhere the hidden temporary file is made at the start and
// renamed over the path.
class PosixAtomicSave : public AtomicSave {
 public:
  PosixAtomicSave(std::string target, const struct stat* old_st)
      : target_(std::move(target)), replacing_(old_st != nullptr) {
    if (old_st) old_st_ = *old_st;
  }

  ~PosixAtomicSave() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) {
      InterruptsHeld held;
      ::unlink(temp_.c_str());
      UnregisterUnfinished(temp_);
    }
  }

  // `unnamed_only`: no named temporary file is made; false then, with no
  // error, where one would be needed.
  bool Open(bool unnamed_only) {
    const auto [dir, name] = SplitDir(target_);
    // A new file is created with the mode any new file gets (the umask or
    // the directory's default ACL applies); a replacement stays private
    // until it is given the old file's permissions.
    const mode_t mode = replacing_ ? 0600 : 0666;
#ifdef O_TMPFILE
    if (CanLinkUnnamedFiles()) {
      fd_ = ::open(dir.empty() ? "." : dir.c_str(),
                   O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      if (fd_ >= 0) return true;
    }
#endif
    if (unnamed_only) return false;
    std::string temp = TempNameBeside(target_);
    InterruptsHeld held;
    fd_ = CreateUniqueFile(temp, mode);
    if (fd_ < 0) {
      error_ = CreateError();
      return false;
    }
    temp_ = std::move(temp);
    RegisterUnfinished(temp_);
    return true;
  }

  bool Write(std::string_view bytes) override {
    if (fd_ < 0 || failed_ || ready_) return false;
    if (!WriteAll(fd_, bytes)) {
      failed_ = true;
      error_ = LastSystemError();
    }
    return !failed_;
  }

  bool Ready() override {
    if (failed_ || fd_ < 0) return false;
    if (ready_) return true;
    bool ok = true;
    if (replacing_) {
      ok = TakeOverAccess(target_, old_st_, fd_);
      // A replaced file must reach the disk before the rename, or a power
      // loss could leave an empty file where the old one was.
      ok = ok && ::fsync(fd_) == 0;
    }
    struct stat st;
    if (ok && ::fstat(fd_, &st) == 0) id_ = IdOf(st);
    // An unnamed file stays open: it is linked through its descriptor.
    if (!temp_.empty() && ::close(std::exchange(fd_, -1)) != 0) ok = false;
    if (!ok) {
      failed_ = true;
      error_ = LastSystemError();
      return false;
    }
    ready_ = true;
    return true;
  }

  bool Commit() override {
    if (!Ready()) return false;
    bool ok;
    if (!temp_.empty())
      ok = RenameNamed();
    else
      ok = replacing_ ? LinkAndRename() : LinkUnnamed();
    if (!ok) {
      failed_ = true;
      error_ = LastSystemError();
    }
    committed_ = ok;
    return ok;
  }

  bool Replacing() const override { return replacing_; }

  bool Unchanged() override {
    // Where nothing was, Commit itself finds out: the link fails.
    if (!replacing_) return true;
    struct stat st;
    if (::lstat(target_.c_str(), &st) != 0) return false;
    return IdOf(st) == IdOf(old_st_) && st.st_mode == old_st_.st_mode &&
           st.st_uid == old_st_.st_uid && st.st_gid == old_st_.st_gid;
  }

  std::optional<FileId> Replaces() const override {
    if (!replacing_) return std::nullopt;
    return IdOf(old_st_);
  }

  std::optional<FileId> Id() const override { return id_; }

 private:
  std::string SelfPath() const {
    return "/proc/self/fd/" + std::to_string(fd_);
  }

  // Closes the unnamed file, keeping the errno of what failed before.
  void CloseUnnamed() {
    const int saved = errno;
    ::close(std::exchange(fd_, -1));
    errno = saved;
  }

  bool LinkUnnamed() {
    const std::string self = SelfPath();
    // Nothing for an interrupt to remove, except a linked file whose close
    // failed: it is named only while it is whole or about to go.
    InterruptsHeld held;
    // Fails, rather than replaces, when the name was taken meanwhile.
    bool ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(),
                       AT_SYMLINK_FOLLOW) == 0;
    if (::close(std::exchange(fd_, -1)) != 0 && ok) {
      ::unlink(target_.c_str());
      ok = false;
    }
    return ok;
  }

  // The replacement is named only from the link to the rename, with
  // interrupts held: an interrupt finds it either unnamed or in place.
  bool LinkAndRename() {
    const std::string self = SelfPath();
    std::string temp = TempNameBeside(target_);
    InterruptsHeld held;
    bool linked = false;
    for (int attempt = 0; attempt < kTempAttempts && !linked; ++attempt) {
      FillTempName(temp, attempt);
      linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(),
                        AT_SYMLINK_FOLLOW) == 0;
      if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
      CloseUnnamed();
      return false;
    }
    RegisterUnfinished(temp);
    const bool renamed = ::rename(temp.c_str(), target_.c_str()) == 0;
    const int saved = errno;
    if (!renamed) ::unlink(temp.c_str());
    UnregisterUnfinished(temp);
    errno = saved;
    // Flushed before: what the close could still report is not the data.
    CloseUnnamed();
    return renamed;
  }

  bool RenameNamed() {
    InterruptsHeld held;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    UnregisterUnfinished(temp_);
    return true;
  }

  std::string target_;
  bool replacing_;
  struct stat old_st_ {};
  int fd_ = -1;
  std::string temp_;  // empty for an unnamed file
  std::optional<FileId> id_;
  bool failed_ = false;
  bool ready_ = false;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<AtomicSave> BeginSave(const std::string& path, Error* error,
                                      SaveFrom from) {
  const std::optional<ResolvedTarget> target =
      from == SaveFrom::kWorkerUnlisted ? ResolvedTarget{path, {}}
                                        : CheckSaveTarget(path, error);
  if (!target) return nullptr;
  auto save = std::make_unique<PosixAtomicSave>(
      target->path, target->existing ? &*target->existing : nullptr);
  // The interrupt handler knows one named temporary file, the caller's.
  if (!save->Open(from != SaveFrom::kCaller)) {
    Report(error, save->error());
    return nullptr;
  }
  return save;
}

bool SaveWouldBegin(const std::string& path, Error* error, bool* link) {
  const std::optional<ResolvedTarget> target = CheckSaveTarget(path, error);
  if (!target) return false;
  if (link) *link = target->path != path;
  // The temporary file is made in the target's directory.
  const std::string dir = SplitDir(target->path).first;
  if (::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0) {
    Report(error, CreateError());
    return false;
  }
  return true;
}

bool SavesReplaceOpenFiles() { return true; }

void PrepareProcessForSaves() {
  // A write past the limit then fails with EFBIG: a failed save.
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSet();
  action.sa_flags = SA_RESTART;
  for (const int sig : kInterrupts) {
    struct sigaction old;
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    ::sigaction(sig, &action, nullptr);
  }
}

std::unique_ptr<Profile> OpenProfile(const std::string& path, Error* error) {
  std::optional<std::string> content = LoadFile(path, error);
  if (!content) return nullptr;
  const std::optional<ProfileText> text = ReadProfileText(std::move(*content));
  if (!text) {
    Report(error, {Error::kOddUtf16});
    return nullptr;
  }
  return std::make_unique<IniProfile>(text->text, text->utf8);
}

void UpperCaseInPlace(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] >= 'a' && data[i] <= 'z') data[i] -= 'a' - 'A';
  }
}

int UsableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

int OpenFilesAllowed() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
      limit.rlim_cur == RLIM_INFINITY)
    return 1 << 20;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

std::thread StartThread(std::function<void()> work) {
  // The thread takes the signal mask of the one that starts it.
  InterruptsHeld held;
  return std::thread(std::move(work));
}

void PrepareHeapForFiles() {
  // glibc would give a freed 100 KB buffer back at once (the heap's top is
  // trimmed past 128 KB free) and zero fresh pages for the next file.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace platform
