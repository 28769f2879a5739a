// The operating-system seam. Everything that differs between the POSIX and
// the Win32 build sits behind these functions; platform_posix.cpp and
// platform_win32.cpp each define all of them and CMake links one.
// No OS header is included here, and no exception crosses this boundary
// except std::bad_alloc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Bytes that begin a double-byte character in the ANSI code page.
using LeadByteSet = std::array<bool, 256>;

// How paths are spelled on this platform.
struct PathStyle {
  bool windows;  // drive letters, "\" and "/" both separate, "\" joins
};
PathStyle NativePathStyle();

// The whole argument vector of this process: [0] is the program file's full
// path, the rest split from the raw command line (Win32: GetCommandLineA by
// the system's own rules, not the C runtime's; POSIX: argv as received).
// Throws std::bad_alloc.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Full path of the running program file.
std::string ProgramPath();

// Names (without directory) of the plain files matching `pattern`, whose last
// component may hold "*" and "?", in the order the file system delivers
// them. Case is ignored. Directories are never yielded; Win32 also passes
// over hidden and system entries; POSIX yields regular files only (a symlink
// to one counts) and a name beginning with "." only for a name pattern
// beginning with ".". A missing directory yields nothing.
std::vector<std::string> FindFiles(const std::string& pattern);

// Whether something that is not a directory (Win32: nor hidden or system)
// sits at `path`. POSIX: a symlink that points nowhere counts.
bool OutputExists(const std::string& path);

// A regular file open for reading from its start, with an open that
// refuses writers (Win32).
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The size the file had when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads up to `size` bytes: how many came, 0 at the end of the file,
  // -1 on an error.
  virtual std::int64_t Read(char* data, std::size_t size) = 0;
};

// Opens `path` for reading. Nothing when it cannot be opened, is not a
// regular file, or is larger than this platform loads (Win32: sizes are
// 32-bit signed).
std::unique_ptr<InputFile> OpenInput(const std::string& path);

// The whole content of a file opened as OpenInput does. Nothing when it
// cannot be opened, is too large for memory, or delivers fewer or more
// bytes than its size said.
std::optional<std::string> LoadFile(const std::string& path);

// A save that replaces or creates a file atomically, written in pieces: a
// temporary file in the same directory takes the pieces. On Commit a file
// that replaces an existing one is flushed, given the old file's
// permissions and renamed over the path; a new file is given its name
// without a flush (Linux: an unnamed file is linked at the path, elsewhere
// a named one is renamed). Nothing is visible at the path before Commit
// succeeds; a save that is dropped uncommitted, or whose Write or Commit
// failed, leaves the path as it was and no temporary file.
class AtomicSave {
 public:
  virtual ~AtomicSave() = default;
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool Commit() = 0;
};

// Starts a save of `path`. A symlink at the path is followed, so its target
// is replaced and the link stays. Refuses (nothing) a directory at the
// path, a file the user may not write, a hidden or system file (Win32), a
// missing directory, and a dangling symlink.
std::unique_ptr<AtomicSave> BeginSave(const std::string& path);

// Key lookup in an INI file, with the system profile reader's rules.
class Profile {
 public:
  virtual ~Profile() = default;
  // The value of `key` in `section`, at most 2047 bytes; nothing when the
  // key, the section or the file is absent or unreadable. A key present
  // with an empty value gives "".
  virtual std::optional<std::string> Read(const std::string& section,
                                          const std::string& key) = 0;
};
std::unique_ptr<Profile> OpenProfile(const std::string& path);

// The ANSI upper-casing, in place; never changes the length. POSIX maps
// ASCII a-z only.
void UpperCaseInPlace(char* data, std::size_t size);

// The ANSI code page's lead bytes; all false in a single-byte code page.
LeadByteSet ReadLeadBytes();

// Asks for huge pages behind a large buffer that is about to be filled, so
// that a file of hundreds of megabytes does not pay a page fault every
// 4 KB. Only a hint: where it is refused or unknown, nothing changes.
void AdviseHugePages(std::string& buffer);

// Readies the heap for a run that loads and rewrites file after file: the
// buffers of one file are kept for the next instead of going back to the
// system and coming back as fresh pages.
void PrepareHeapForFiles();

}  // namespace platform
