#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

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

// The file a save must replace: `path` itself, or the end of its symlink
// chain, and whether it is a new file. Nothing for a dangling or looping
// link.
std::optional<std::pair<std::string, bool>> ResolveSaveTarget(
    const std::string& path, Error* error) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT && hops == 0) return std::pair(target, true);
      Report(error,
             errno == ENOENT ? Error{Error::kDanglingLink} : LastSystemError());
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return std::pair(target, false);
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

}  // namespace

Error LastSystemError() {
  return {Error::kSystem, static_cast<std::uint32_t>(errno)};
}

std::string SystemErrorText(std::uint32_t code) {
  return std::strerror(static_cast<int>(code));
}

PathStyle NativePathStyle() { return PathStyle{false}; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  args.push_back(ProgramPath());
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string ProgramPath() {
  std::string buf(PATH_MAX, '\0');
  const ssize_t len = ::readlink("/proc/self/exe", &buf[0], buf.size() - 1);
  if (len <= 0) return std::string();
  buf.resize(static_cast<size_t>(len));
  return buf;
}

std::vector<std::string> FindFiles(const std::string& pattern, Error* error) {
  std::vector<std::string> names;
  const auto [dir, name_pattern] = SplitDir(pattern);
  // Closed also when an allocation below throws.
  const std::unique_ptr<DIR, int (*)(DIR*)> d(
      ::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (d == nullptr) {
    // A directory that is not there holds no match; one that cannot be
    // listed is a failure.
    if (errno != ENOENT && errno != ENOTDIR) Report(error, LastSystemError());
    return names;
  }
  const bool dot_pattern = !name_pattern.empty() && name_pattern[0] == '.';
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d.get());
    if (e == nullptr) {
      if (errno != 0) Report(error, LastSystemError());
      break;
    }
    const std::string_view name = e->d_name;
    if (name[0] == '.' && !dot_pattern) continue;
    if (!WildcardMatch(name_pattern, name)) continue;
    // The entry's own type spares a stat; a link or an unknown type needs
    // one to tell what it is.
    struct stat st;
    if (e->d_type != DT_REG &&
        (::stat((dir + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
      continue;
    names.emplace_back(name);
  }
  // Name order, so that a run is the same on every file system.
  std::sort(names.begin(), names.end());
  return names;
}

bool OutputExists(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (::stat(path.c_str(), &st) != 0) return true;  // dangling symlink
  return !S_ISDIR(st.st_mode);
}

namespace {

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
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

 private:
  int fd_;
  std::uint64_t size_;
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
  return std::make_unique<PosixInputFile>(
      fd, static_cast<std::uint64_t>(st.st_size));
}

namespace {

// Creates `temp`, whose name ends in "XXXXXX", under a name of its own:
// the X's are replaced until the name is one nobody holds.
int CreateUniqueFile(std::string& temp, mode_t mode) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t x = temp.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t bits;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
      // The name needs to be unlikely, not secret: O_EXCL keeps it ours.
      bits = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
             static_cast<std::uint64_t>(
                 std::chrono::steady_clock::now().time_since_epoch().count()) ^
             static_cast<std::uint64_t>(attempt);
    }
    for (size_t i = 0; i < 6; ++i, bits /= 62)
      temp[x + i] = kLetters[bits % 62];
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

#ifdef O_TMPFILE
// An unnamed file gets its name through /proc/self/fd, which a system
// either has or has not for the whole run.
bool CanLinkUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}
#endif

// The file a save writes before it takes the path's place: a new file is
// written without a name (O_TMPFILE) and linked under it once whole, so
// that a failure or a kill leaves nothing behind, and it costs one
// directory entry instead of a temporary name and a rename. A replaced
// file, or a system without O_TMPFILE or /proc, gets a hidden temporary
// name that is renamed over the path.
class PosixAtomicSave : public AtomicSave {
 public:
  PosixAtomicSave(std::string target, const struct stat* old_st)
      : target_(std::move(target)), replacing_(old_st != nullptr) {
    if (old_st) old_st_ = *old_st;
  }

  ~PosixAtomicSave() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  }

  bool Open() {
    const auto [dir, name] = SplitDir(target_);
#ifdef O_TMPFILE
    if (!replacing_ && CanLinkUnnamedFiles()) {
      fd_ = ::open(dir.empty() ? "." : dir.c_str(),
                   O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (fd_ >= 0) return true;
    }
#endif
    std::string temp = dir + "." + name + ".XXXXXX";
    if (temp.size() - dir.size() > NAME_MAX) temp = dir + ".textswap.XXXXXX";
    // A new file is created with the mode any new file gets (the umask or
    // the directory's default ACL applies); a replacement stays private
    // until it is given the old file's permissions.
    fd_ = CreateUniqueFile(temp, replacing_ ? 0600 : 0666);
    if (fd_ < 0) {
      error_ = CreateError();
      return false;
    }
    temp_ = std::move(temp);
    return true;
  }

  bool Write(std::string_view bytes) override {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAll(fd_, bytes)) {
      failed_ = true;
      error_ = LastSystemError();
    }
    return !failed_;
  }

  bool Commit() override {
    if (fd_ < 0 || failed_) return false;
    const bool ok = temp_.empty() ? LinkUnnamed() : RenameNamed();
    fd_ = -1;
    if (!ok) {
      failed_ = true;
      error_ = LastSystemError();
    }
    committed_ = ok;
    return ok;
  }

 private:
  bool LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // Fails, rather than replaces, when the name was taken meanwhile.
    bool ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(),
                       AT_SYMLINK_FOLLOW) == 0;
    if (::close(fd_) != 0 && ok) {
      ::unlink(target_.c_str());
      ok = false;
    }
    return ok;
  }

  bool RenameNamed() {
    bool ok = true;
    if (replacing_) {
      // Keep the owner where we may (as root); a failure keeps ours.
      if (::fchown(fd_, old_st_.st_uid, old_st_.st_gid) != 0) {
      }
      ok = ::fchmod(fd_, old_st_.st_mode & 07777) == 0;
      // A replaced file must reach the disk before the rename, or a power
      // loss could leave an empty file where the old one was.
      ok = ok && ::fsync(fd_) == 0;
    }
    if (::close(fd_) != 0) ok = false;
    return ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
  }

  std::string target_;
  bool replacing_;
  struct stat old_st_ {};
  int fd_ = -1;
  std::string temp_;  // empty for an unnamed file
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<AtomicSave> BeginSave(const std::string& path, Error* error) {
  const auto target = ResolveSaveTarget(path, error);
  if (!target) return nullptr;
  struct stat old_st;
  const bool replacing =
      !target->second && ::stat(target->first.c_str(), &old_st) == 0;
  if (replacing) {
    if (!S_ISREG(old_st.st_mode)) {
      Report(error, FileKindError(old_st));
      return nullptr;
    }
    if (::access(target->first.c_str(), W_OK) != 0) {
      Report(error,
             errno == EACCES ? Error{Error::kReadOnly} : LastSystemError());
      return nullptr;
    }
  }
  auto save = std::make_unique<PosixAtomicSave>(target->first,
                                                replacing ? &old_st : nullptr);
  if (!save->Open()) {
    Report(error, save->error());
    return nullptr;
  }
  return save;
}

std::unique_ptr<Profile> OpenProfile(const std::string& path, Error* error) {
  const std::optional<std::string> content = LoadFile(path, error);
  if (!content) return nullptr;
  return std::make_unique<IniProfile>(*content);
}

void UpperCaseInPlace(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] >= 'a' && data[i] <= 'z') data[i] -= 'a' - 'A';
  }
}

LeadByteSet ReadLeadBytes() { return LeadByteSet{}; }

void PrepareHeapForFiles() {
  // glibc would give a freed 100 KB buffer back at once (the heap's top is
  // trimmed past 128 KB free) and zero fresh pages for the next file.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace platform
