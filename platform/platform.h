// The operating-system seam. Everything that differs between the POSIX and
// the Win32 build sits behind these functions; platform_posix.cpp and
// platform_win32.cpp each define all of them and CMake links one.
// No OS header is included here, and no exception crosses this boundary
// except std::bad_alloc. A function that can fail says why through an
// optional Error out-parameter; callers decide by the failure alone and
// show the reason only as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/characters.h"
#include "common/text_encoding.h"

namespace platform {

// Why an operation failed: the system's own error code, or a cause that
// the system has no code for.
struct Error {
  enum Kind : unsigned char {
    kNone,
    kSystem,          // `code` holds errno (POSIX) or GetLastError (Win32)
    kNotText,         // holds a NUL byte
    kChangedSize,     // delivered fewer or more bytes than its size said
    kTooLarge,        // larger than this platform loads, or than memory
    kNotRegularFile,  // a device, a FIFO, a socket
    kNoOutputDirectory,
    kNoDirectory,  // a path's directory is not there (or is no directory)
    kIsDirectory,
    kReadOnly,
    kHiddenOrSystem,
    kDanglingLink,  // a symlink that points nowhere, or a loop of them
    kForeignLink,   // another user's symlink in a sticky shared directory
    kOddUtf16,      // UTF-16 by its mark, but of an odd number of bytes
    // A replacement that the file's encoding cannot spell: `code` holds
    // the number of its Out key (0: the key Out), plus kInUtf8 where the
    // file is UTF-8 or UTF-16 (and the replacement bytes that the ANSI
    // code page gives no character).
    kUnspellable,
  };
  Kind kind = kNone;
  std::uint32_t code = 0;
  static constexpr std::uint32_t kInUtf8 = std::uint32_t{1} << 31;
};

// The error the last failed system call left (errno, GetLastError()).
Error LastSystemError();

// Whether `error` says the disk (or the user's quota on it) is full.
bool IsOutOfSpace(const Error& error);

// The system's text for one of its error codes, without a final period or
// line end.
std::string SystemErrorText(std::uint32_t code);

// The reason as a short text for a message: the system's own text for a
// system error (without a final period or line end), else ours
// (kUnspellable without its key and code page: see UnspellableText).
std::string ErrorText(const Error& error);

// Stores `error` where the caller asked for it.
inline void Report(Error* out, Error error) {
  if (out != nullptr) *out = error;
}

// `name` as the file system compares names: Win32 upper-cases its
// characters (CharUpperBuffW), so that "\u00C4" and "\u00E4" are one name
// whatever the code page, as the file system ignores their case; POSIX
// keeps it as it is. Throws std::bad_alloc.
std::string NameKey(const std::string& name);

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

// Opens the null device on each standard stream that is not open (POSIX:
// descriptors 0, 1 and 2; Win32: a standard handle that is missing or not
// valid, and the C runtime's descriptor over it), so that no file opened
// later takes its place and receives what is written there: what goes to
// a missing stream goes nowhere. First thing in main, before any other
// file is opened. False when the null device cannot be opened.
bool OpenMissingStandardStreams();

// Names (without directory) of the plain files matching `pattern`, whose last
// component may hold "*" and "?": POSIX in byte order of the names, Win32 in
// the order the file system delivers them. Case is ignored. Directories are
// never yielded; Win32 also passes over hidden and system entries; POSIX yields
// regular files only (a symlink to one counts) and a name beginning with "."
// only for a name pattern beginning with ".". A missing directory (or a file
// in its place) yields nothing and sets `error` to kNoDirectory, unless its
// name holds "*" or "?", which no directory is taken to have: that is a
// pattern that matches nothing. A directory that cannot be listed yields what
// was found before and sets `error`.
std::vector<std::string> FindFiles(const std::string& pattern,
                                   Error* error = nullptr);

// Names (without directory) of the subdirectories of `dir` that a walk of
// a tree enters, in the order FindFiles gives names. Never "." or "..", one
// reached through a symbolic link (Win32: a junction or any other reparse
// point), nor a hidden one (POSIX: a name beginning with "."; Win32: the
// hidden or system attribute). `dir` ends in a separator, or is empty for
// the current directory. A missing directory yields nothing; one that
// cannot be listed, or whose search path is longer than this platform takes,
// yields what was found before and sets `error`.
std::vector<std::string> FindSubdirectories(const std::string& dir,
                                            Error* error = nullptr);

// Makes directory `dir` (it may end in a separator) and every missing one
// above it, outermost first, each as any new directory there is made
// (POSIX: 0777 less the umask, or the parent's default ACL; Win32: the
// inherited permissions). `made` takes the path of each one made, in that
// order, also when a later one fails. True when `dir` is a directory at
// the end; false with `error` saying why otherwise (something that is no
// directory is in the way, no permission, a path too long).
bool MakeDirectories(const std::string& dir, std::vector<std::string>& made,
                     Error* error = nullptr);

// Whether a directory (a symlink to one followed) is at `path`.
bool DirectoryExists(const std::string& path);

// The full path of directory `dir`, ending in a separator, spelled as every
// spelling of it is: POSIX with every symlink resolved; Win32 absolute,
// with "." and ".." taken out and each "/" a "\" (letter case as given:
// compare it without regard to case). `dir` as given where it cannot be
// resolved (a missing directory).
std::string ResolvedDirectory(const std::string& dir);

// Removes the directory `dir` when it is empty; false when it is not, or
// is not there.
bool RemoveEmptyDirectory(const std::string& dir);

// Whether something that is not a directory (Win32: nor hidden or system)
// sits at `path`. POSIX: a symlink that points nowhere counts.
bool OutputExists(const std::string& path);

// What tells one file from another, however its path is spelled: device
// and inode (POSIX), volume serial number and file index (Win32).
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
  // Index 0 is no file's: a file system that gives none (some network
  // and FUSE file systems) tells no two files apart by it.
  bool Known() const { return index != 0; }
};

// A file's identity with what a write to it changes.
struct FileStamp {
  FileId id;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // last write, in the system's units
  std::int64_t changed = 0;   // POSIX: last status change; Win32: 0
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path`, a symlink followed. Nothing when it
// cannot be examined (missing, no access). Win32 opens the file without
// asking for access, which no share mode refuses.
std::optional<FileStamp> StampFile(const std::string& path);

// Whether the file at `path` still has `stamp`. POSIX: StampFile's answer
// is `stamp`. Win32: the same size and last write time, found without an
// open (under Wine, telling a file's identity is a round trip to its
// volume manager), so that a file put in its place with both is taken for
// it.
bool HasStamp(const std::string& path, const FileStamp& stamp);

// The path a save to `path` writes through: POSIX: with every symlink
// resolved, when it exists, and otherwise with its directory resolved;
// Win32: as given. It tells a link's output from its target's, and one
// output however its directory is spelled.
std::string FinalPath(const std::string& path);
// FinalPath of a path known to hold nothing, found without a look at it.
std::string FinalPathOfNewFile(const std::string& path);

// FinalPath of files that exist and are no symlinks, for one thread: the
// directory of the last one is resolved once for all the files after it
// in the same directory, as a tree's files come.
class FinalPaths {
 public:
  std::string OfFile(const std::string& path);

 private:
  std::string dir_;        // of the last path, as given
  std::string final_dir_;  // its FinalPath's directory
};

// A regular file open for reading from its start, with an open that
// refuses writers (Win32).
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The size the file had when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads up to `size` bytes: how many came, 0 at the end of the file,
  // -1 on an error (error() then says which).
  virtual std::int64_t Read(char* data, std::size_t size) = 0;
  // Back to the file's start, so that it can be read through again. False
  // on an error (error() then says which).
  virtual bool Rewind() = 0;
  // Which file this is; nothing when the system cannot tell.
  virtual std::optional<FileId> Id() = 0;
  // Its identity with what a write to it changes, as it was when it was
  // opened (Win32: when Id or this was first asked, in one call); nothing
  // when the system cannot tell.
  virtual std::optional<FileStamp> Stamp() = 0;
  const Error& error() const { return error_; }

 protected:
  Error error_;
};

// Opens `path` for reading. Nothing when it cannot be opened, is not a
// regular file, or is larger than this platform loads (Win32: sizes are
// 32-bit signed); `error` then says why.
std::unique_ptr<InputFile> OpenInput(const std::string& path,
                                     Error* error = nullptr);

// The whole content of a file opened as OpenInput does. Nothing when it
// cannot be opened, is too large for memory, or delivers fewer or more
// bytes than its size said; `error` then says why.
std::optional<std::string> LoadFile(const std::string& path,
                                    Error* error = nullptr);

// A save that replaces or creates a file atomically, written in pieces: a
// temporary file in the same directory takes the pieces (Linux: a file
// without a name). On Commit a file that replaces an existing one is
// flushed, given the old file's permissions and renamed over the path
// (Linux: linked under a hidden name and renamed at once); a new file is
// given its name without a flush, and fails where the name was taken
// meanwhile. Nothing is visible at the path before Commit succeeds; a save
// that is dropped uncommitted, or whose Write or Commit failed, leaves the
// path as it was and no temporary file.
//
// A save may be written and readied on one thread and committed on
// another, one thread at a time.
class AtomicSave {
 public:
  virtual ~AtomicSave() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // Everything Commit does before the path is taken (the flush above all),
  // so that several saves can do it at once; Commit then only takes the
  // path. Commit readies a save that was not. False when a step failed.
  virtual bool Ready() = 0;
  virtual bool Commit() = 0;
  // Whether the save replaces a file that was there when it began.
  virtual bool Replacing() const = 0;
  // Whether a replaced path still holds the file BeginSave found (POSIX:
  // the same inode, mode and owner; Win32: the same attributes, size and
  // times). True for a new file: its Commit fails, rather than replaces,
  // when the path was taken meanwhile.
  virtual bool Unchanged() = 0;
  // The file the save replaces; nothing for a new file. Win32 tells it for
  // a worker's save only (SaveFrom::kWorker).
  virtual std::optional<FileId> Replaces() const = 0;
  // The identity the saved file has at the path once committed, where
  // Ready could tell it; nothing otherwise.
  virtual std::optional<FileId> Id() const = 0;
  // Why Write or Commit failed.
  const Error& error() const { return error_; }

 protected:
  Error error_;
};

// Starts a save of `path`. A symlink at the path is followed, so its target
// is replaced and the link stays. Refuses (nothing) a directory at the
// path, a file the user may not write, a hidden or system file (Win32), a
// missing directory, and a dangling symlink; `error` then says why.
//
// A save begun for a worker thread (SaveFrom::kWorker) is one the interrupt
// handler has no need to know: where it would need a temporary file with a
// name before Commit (POSIX without O_TMPFILE), nothing is begun and
// `error` stays kNone. It also tells what it replaces (Replaces).
// kWorkerUnlisted: a worker's save of a path whose name the caller's
// listing of its directory did not hold. POSIX begins it as a new file
// without a look at the path, since looking up a name the system has not
// cached locks the directory against the links and renames of other
// threads; its Commit fails, as any new file's does, where the path was
// taken meanwhile. Win32 does the same: under Wine a look at a name that is
// not there reads the whole directory.
//
// At most kMostUnfinishedSaves saves may be unfinished at once: the Win32
// interrupt handler knows the temporary files of that many; Win32 refuses
// one more (kSystem) rather than leave its file behind on a kill.
enum class SaveFrom { kCaller, kWorker, kWorkerUnlisted };
constexpr int kMostUnfinishedSaves = 64;
std::unique_ptr<AtomicSave> BeginSave(const std::string& path,
                                      Error* error = nullptr,
                                      SaveFrom from = SaveFrom::kCaller);

// Whether BeginSave(path) would start, found without making anything: its
// refusals, and a directory of the path that exists (POSIX: and that the
// user may add to). False with `error` saying why. `link`, where given,
// takes whether the path is a symlink (Win32: false). A save that passes may
// still fail later (the disk fills up, the directory changes meanwhile).
bool SaveWouldBegin(const std::string& path, Error* error = nullptr,
                    bool* link = nullptr);

// Whether a save may replace a file that is open under one of its names:
// POSIX yes; Win32 no, the replacement is refused.
bool SavesReplaceOpenFiles();

// Key lookup in an INI file, with the system profile reader's rules.
class Profile {
 public:
  virtual ~Profile() = default;
  // The value of `key` in `section`, at most 2047 bytes; nothing when the
  // key, the section or the file is absent or unreadable. A key present
  // with an empty value gives "".
  virtual std::optional<std::string> Read(const std::string& section,
                                          const std::string& key) = 0;
  // The names of the keys in `section` (matched regardless of case), as
  // written, in the order of the file, each once; comment lines are none.
  // Empty when the section or the file is absent or unreadable.
  virtual std::vector<std::string> Keys(const std::string& section) = 0;
  // Whether the values are UTF-8 (the file is UTF-16, has a UTF-8 byte
  // order mark, or is UTF-8 with a byte over 0x7F), else text of the ANSI
  // code page.
  bool Utf8() const { return utf8_; }

 protected:
  bool utf8_ = false;
};
// Reads the whole file at `path`, its encoding found as a text file's is;
// a leading byte order mark is not part of its first line, and UTF-16
// (with its mark) is read on both builds. Nothing when the file cannot be
// read (`error` says why), so that a file that is there but unreadable is
// never taken for one without keys.
std::unique_ptr<Profile> OpenProfile(const std::string& path,
                                     Error* error = nullptr);

// The ANSI upper-casing, in place; never changes the length. POSIX maps
// ASCII a-z only.
void UpperCaseInPlace(char* data, std::size_t size);

// The ANSI code page's lead bytes; all false in a single-byte code page.
common::LeadBytes ReadLeadBytes();

// Text of the ANSI code page (POSIX: the locale's 8-bit charset, or code
// page 1252 where the locale has none, as in a UTF-8 or ASCII locale) as
// UTF-8; nothing where it holds bytes that the code page gives no
// character.
std::optional<std::string> AnsiToUtf8(std::string_view text);
// UTF-8 as text of the ANSI code page; nothing where `text` holds a
// character that the code page cannot spell, or is no UTF-8.
std::optional<std::string> Utf8ToAnsi(std::string_view text);
// The ANSI code page as a message names it: "code page 1252" (POSIX: or
// the locale's charset, "ISO-8859-15").
std::string AnsiCharsetName();
// The reason of a kUnspellable error: "Out3 cannot be written in code page
// 1252" (or "in UTF-8").
std::string UnspellableText(const Error& error);

// Readies the process for saves, once at its start. A write past a file
// size limit fails like any failed write instead of ending the process
// (POSIX: SIGXFSZ is ignored). An interrupt (POSIX: SIGINT, SIGTERM,
// SIGHUP; Win32: Ctrl-C, Ctrl-Break, closing the console) removes the
// temporary files of the saves in progress (POSIX: the one begun last, as
// only the caller's saves have a name before Commit; Win32: every one),
// then ends the process as the interrupt would have
// (POSIX: by the signal, which a shell reports as 128 + its number; Win32:
// exit code 3). A save interrupted while it takes the path's place is
// finished first. A POSIX signal that was ignored when the process started
// stays ignored (nohup).
void PrepareProcessForSaves();

// Asks for huge pages behind a large buffer that is about to be filled, so
// that a file of hundreds of megabytes does not pay a page fault every
// 4 KB. Only a hint: where it is refused or unknown, nothing changes.
void AdviseHugePages(std::string& buffer);

// The standard streams of the process.
enum class StandardStream { kInput, kOutput, kError };

// Whether `stream` is a console window, which takes and gives characters
// rather than bytes: Win32: GetConsoleMode succeeds on the handle that the
// C runtime's stream uses; POSIX: never, as a terminal takes bytes.
bool IsConsole(StandardStream stream);

// Writes `text`, in `encoding`, to the console window of the output stream
// `stream` as characters (Win32: WriteConsoleW). False when that failed.
bool WriteToConsole(StandardStream stream, std::string_view text,
                    common::TextEncoding encoding);

// The bytes that a pipe or a file gets for `text` (common/text_encoding.h):
// Win32 turns the program's text into the ANSI code page; everything else
// stays as it is.
std::string BytesForFile(std::string_view text, common::TextEncoding encoding);

// The next line typed on the console window of standard input, without its
// line end, as the program's text; nothing at end of input (Win32: a
// Ctrl-Z, as the C runtime's text mode takes it; Wine's console passes none
// on) or when the read failed.
std::optional<std::string> ReadConsoleLine();

// Whether standard output is a terminal that shows the colour escape
// sequences of a terminal (POSIX: a terminal whose TERM is not "dumb").
// Win32: a console, whose processing of the sequences this turns on
// (Windows 10 and later; false where the console refuses it) until the
// process ends.
bool StandardOutputShowsColour();

// How many processors this process may run on (its affinity), at least 1.
int UsableCores();

// How many files this process may have open at once (POSIX: the soft
// RLIMIT_NOFILE; Win32 sets no such bound on handles: a large number).
int OpenFilesAllowed();

// Starts `work` on a thread of its own on which no interrupt is handled
// (POSIX: they are blocked there), so that the interrupt handler runs on
// the thread that started the run and never in the middle of a commit.
// Throws std::system_error when no thread can be started.
std::thread StartThread(std::function<void()> work);

// Readies the heap for a run that loads and rewrites file after file: the
// buffers of one file are kept for the next instead of going back to the
// system and coming back as fresh pages.
void PrepareHeapForFiles();

}  // namespace platform
