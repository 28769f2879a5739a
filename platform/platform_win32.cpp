#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/directory_entries_win32.h"
#include "platform/full_path_win32.h"
#include "platform/ini_parser.h"
#include "platform/platform.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

// Search results with any of these are passed over.
constexpr DWORD kSkippedAttributes =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// What a save must not replace. Wine lets a create or a rename replace
// hidden, system and (as root) read-only files, so this is checked here.
constexpr DWORD kUnsavableAttributes =
    kSkippedAttributes | FILE_ATTRIBUTE_READONLY;

// The largest file OpenInput takes: sizes are 32-bit signed.
constexpr DWORD kMaxLoadSize = 0x7FFFFFFF;

// The profile reader's first buffer, and the most it grows to.
constexpr DWORD kProfileBufferSize = 4096;
constexpr DWORD kProfileBufferMax = 0x100000;

// Which file a handle's information tells.
FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The directory part of `path`, ending in its separator (or "C:"); empty
// when it has none.
std::wstring DirectoryOf(const std::wstring& path) {
  const size_t sep = path.find_last_of(L"\\/");
  if (sep != std::wstring::npos) return path.substr(0, sep + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return std::wstring();
}

// Temporary names: at most this long, tried this many times.
constexpr size_t kTempNameMax = 8;
constexpr std::uint32_t kTempAttempts = 100;

// Temporary name number `n`, `length` characters of 0-9 and a-z. From three
// characters on the first is "~", which keeps device names such as CON and
// COM1 out; shorter names cannot be one.
std::wstring TempName(std::uint32_t n, size_t length) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring name(length, L'~');
  for (size_t i = length >= 3 ? 1 : 0; i < length; ++i) {
    name[i] = kDigits[n % 36];
    n /= 36;
  }
  return name;
}

// How long a temporary name beside `path` may be: up to kTempNameMax, less
// where the full path is near the system's limit, but never shorter than
// the name it replaces, so that a path the system takes leaves room for it.
size_t TempNameLength(const std::wstring& path, size_t name_length) {
  const std::wstring full = FullPath(path);
  size_t room = name_length;
  if (!full.empty() && full.size() <= kPathMax && full.size() >= name_length)
    room = kPathMax - (full.size() - name_length);
  return std::clamp<size_t>(room, 1, kTempNameMax);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<size_t>(bytes.size(), 0x40000000));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) ||
        written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Why a file with these attributes is not replaced.
Error UnsavableError(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Error::kIsDirectory};
  if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
    return {Error::kHiddenOrSystem};
  return {Error::kReadOnly};
}

// Why a file could not be made in the directory of a save.
Error CreateError() {
  const DWORD code = ::GetLastError();
  if (code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY)
    return {Error::kNoOutputDirectory};
  return {Error::kSystem, code};
}

// The temporary files of the saves in progress (the work ahead has several
// at once), for the console control handler, which runs on a thread of its
// own. The lock makes a save that is taking the path's place finish first;
// the paths are there already, so the handler needs nothing but the lock,
// the deletes and the end.
constexpr int kMostUnfinished = kMostUnfinishedSaves;
struct UnfinishedSaves {
  UnfinishedSaves() { ::InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::wstring path[kMostUnfinished];
  bool registered[kMostUnfinished] = {};
} g_unfinished;

class UnfinishedLock {
 public:
  UnfinishedLock() { ::EnterCriticalSection(&g_unfinished.lock); }
  ~UnfinishedLock() { ::LeaveCriticalSection(&g_unfinished.lock); }
  UnfinishedLock(const UnfinishedLock&) = delete;
  UnfinishedLock& operator=(const UnfinishedLock&) = delete;
};

// Called with the lock held. False when every slot is taken: a save past
// them would leave its file behind on a kill.
bool RegisterUnfinished(const std::wstring& path) {
  for (int i = 0; i < kMostUnfinished; ++i) {
    if (g_unfinished.registered[i]) continue;
    g_unfinished.path[i] = path;
    g_unfinished.registered[i] = true;
    return true;
  }
  return false;
}

// Called with the lock held.
void UnregisterUnfinished(const std::wstring& path) {
  for (int i = 0; i < kMostUnfinished; ++i) {
    if (g_unfinished.registered[i] && path == g_unfinished.path[i])
      g_unfinished.registered[i] = false;
  }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT)
    return FALSE;
  ::EnterCriticalSection(&g_unfinished.lock);
  // The files are open in the threads that write them, shared for
  // deletion: they go when the process ends.
  for (int i = 0; i < kMostUnfinished; ++i) {
    if (g_unfinished.registered[i]) ::DeleteFileW(g_unfinished.path[i].c_str());
  }
  // Exit code 3, as the C runtime ends on an interrupt. No DLL's detach
  // code runs, which could wait for a lock the stopped main thread holds.
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return TRUE;
}

// What tells a save that the file at its path is still the one it began
// with: the attributes, size and times, all from one call.
struct Look {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // nothing there, or no look
  DWORD size_high = 0, size_low = 0;
  FILETIME created{}, written{};
  bool operator==(const Look& o) const {
    return attributes == o.attributes && size_high == o.size_high &&
           size_low == o.size_low &&
           ::CompareFileTime(&created, &o.created) == 0 &&
           ::CompareFileTime(&written, &o.written) == 0;
  }
};

// The look of `path`; without attributes (GetLastError() says why) when
// there is none.
Look LookAt(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return Look{};
  return Look{data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
              data.ftCreationTime, data.ftLastWriteTime};
}

// A function of ntdll, which Windows has had since the first NT, found at
// run time; null where it is not there.
template <typename Call>
Call FindNtCall(const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), name)));
}

// A rename through the handle that wrote the file spares the open and the
// close that MoveFileExW makes around it, each a round trip to the server
// under Wine, on the thread that commits the files one after another.
using SetInformationFile = decltype(&::NtSetInformationFile);
SetInformationFile FindSetInformationFile() {
  static const auto call =
      FindNtCall<SetInformationFile>("NtSetInformationFile");
  return call;
}

// The identity of a file just made in `dir` through `file`. Its index
// alone is a call of no cost (NtQueryInformationFile), while the volume
// serial number that GetFileInformationByHandle adds is, under Wine, a
// round trip to the volume manager of about half a millisecond. A file
// made in a directory is on that directory's volume, so the number is
// asked once a directory, of the first file made there.
std::optional<FileId> IdOfFileMadeIn(HANDLE file, const std::wstring& dir) {
  using QueryInformationFile = decltype(&::NtQueryInformationFile);
  static const auto query =
      FindNtCall<QueryInformationFile>("NtQueryInformationFile");
  static std::mutex lock;
  static std::vector<std::pair<std::wstring, DWORD>> volumes;
  FILE_INTERNAL_INFORMATION internal{};
  IO_STATUS_BLOCK io{};
  if (query != nullptr && query(file, &io, &internal, sizeof internal,
                                FileInternalInformation) >= 0) {
    const std::lock_guard held(lock);
    for (const auto& [known, volume] : volumes) {
      if (known == dir)
        return FileId{
            volume, static_cast<std::uint64_t>(internal.IndexNumber.QuadPart)};
    }
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  const std::lock_guard held(lock);
  if (volumes.size() < 16) volumes.emplace_back(dir, info.dwVolumeSerialNumber);
  return IdOf(info);
}

// `path` as a full native path ("\??\C:\dir\name"), as the file
// functions make it; empty where it is anything but a plain drive-letter
// path, which MoveFileExW is left to take.
std::wstring NativeDrivePath(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  const bool drive = full.size() >= 3 && full.size() <= kPathMax &&
                     ((full[0] >= L'A' && full[0] <= L'Z') ||
                      (full[0] >= L'a' && full[0] <= L'z')) &&
                     full[1] == L':' && full[2] == L'\\';
  if (!drive) return std::wstring();
  return L"\\??\\" + full;
}

// Renames the open `file` to `target` (a native path), replacing a file
// there only where `replace` says so. False where that failed, or where
// the call is not there.
bool RenameOpenFile(HANDLE file, const std::wstring& target, bool replace) {
  const SetInformationFile set = FindSetInformationFile();
  if (set == nullptr || target.empty()) return false;
  const size_t bytes = target.size() * sizeof(wchar_t);
  std::string buffer(
      offsetof(FILE_RENAME_INFORMATION, FileName) + bytes + sizeof(wchar_t),
      '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(&buffer[0]);
  info->ReplaceIfExists = replace;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<ULONG>(bytes);
  std::memcpy(info->FileName, target.data(), bytes);
  IO_STATUS_BLOCK io{};
  return set(file, &io, info, static_cast<ULONG>(buffer.size()),
             FileRenameInformation) >= 0;
}

// Marks the open `file` to be deleted when its last handle closes, or
// takes that back. False where that failed, or where the call is not
// there.
bool DeleteOnClose(HANDLE file, bool remove) {
  const SetInformationFile set = FindSetInformationFile();
  if (set == nullptr) return false;
  FILE_DISPOSITION_INFORMATION info{static_cast<BOOLEAN>(remove)};
  IO_STATUS_BLOCK io{};
  return set(file, &io, &info, sizeof info, FileDispositionInformation) >= 0;
}

// The temporary file of a save, renamed over the path on Commit.
class Win32AtomicSave : public AtomicSave {
 public:
  // Ready keeps the file open for Commit to rename through.
  Win32AtomicSave(std::wstring path, const Look& old)
      : path_(std::move(path)), old_(old) {}

  ~Win32AtomicSave() override {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    if (!temp_.empty() && !committed_) {
      UnfinishedLock lock;
      ::DeleteFileW(temp_.c_str());
      UnregisterUnfinished(temp_);
    }
  }

  // Makes the temporary file beside the path, under a name of its own:
  // one that exists already (or names a directory) is never opened, the
  // next number is tried instead.
  bool Open() {
    const std::wstring dir = DirectoryOf(path_);
    const size_t length = TempNameLength(path_, path_.size() - dir.size());
    static std::atomic<std::uint32_t> saves = 0;  // saves begin on workers
    const std::uint32_t first = (::GetTickCount() * 2654435761u) ^
                                (::GetCurrentProcessId() << 12) ^ saves++;
    UnfinishedLock lock;
    for (std::uint32_t i = 0; i < kTempAttempts; ++i) {
      std::wstring temp = dir + TempName(first + i, length);
      // Shared for deletion only, so that an interrupt can remove it.
      // DELETE: the save is renamed through this handle.
      file_ =
          ::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ != INVALID_HANDLE_VALUE) {
        if (!RegisterUnfinished(temp)) {
          ::CloseHandle(file_);
          file_ = INVALID_HANDLE_VALUE;
          ::DeleteFileW(temp.c_str());
          error_ = Error{Error::kSystem, ERROR_TOO_MANY_OPEN_FILES};
          return false;
        }
        temp_ = std::move(temp);
        // The file stays open until its commit, so the system can delete
        // it should the process be killed meanwhile.
        deleted_on_close_ = DeleteOnClose(file_, true);
        return true;
      }
      const DWORD code = ::GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS &&
          code != ERROR_ACCESS_DENIED)
        break;
    }
    error_ = CreateError();
    return false;
  }

  bool Write(std::string_view bytes) override {
    if (file_ == INVALID_HANDLE_VALUE || failed_ || ready_) return false;
    if (!WriteAll(file_, bytes)) {
      failed_ = true;
      error_ = LastSystemError();
    }
    return !failed_;
  }

  bool Ready() override {
    if (failed_) return false;
    if (ready_) return true;
    if (file_ == INVALID_HANDLE_VALUE) return false;
    // A replaced file must reach the disk before the rename, or a power
    // loss could leave an empty file where the old one was.
    bool ok = !Replacing() || ::FlushFileBuffers(file_) != 0;
    if (!ok) {
      failed_ = true;
      error_ = LastSystemError();
      ::CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      return false;
    }
    id_ = IdOfFileMadeIn(file_, DirectoryOf(path_));
    target_ = NativeDrivePath(path_);
    ready_ = true;
    return true;
  }

  bool Commit() override {
    if (!Ready()) return false;
    // A new file fails, rather than replaces, when the name was taken
    // meanwhile.
    const DWORD replace = Replacing() ? MOVEFILE_REPLACE_EXISTING : 0;
    UnfinishedLock lock;
    // Kept from here on; where it cannot be, the close deletes it and the
    // commit fails, to be done again in turn.
    const bool kept = !deleted_on_close_ || DeleteOnClose(file_, false);
    const bool moved = kept && RenameOpenFile(file_, target_, replace != 0);
    ::CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    // Where the rename through the handle failed, the move fails alike and
    // says why. The write-through of the move matters only to a copy
    // across volumes, which a rename in one directory never is.
    if (!moved && !::MoveFileExW(temp_.c_str(), path_.c_str(),
                                 replace | MOVEFILE_WRITE_THROUGH)) {
      failed_ = true;
      error_ = LastSystemError();
      return false;
    }
    committed_ = true;
    UnregisterUnfinished(temp_);
    // The rename gave the file the temporary file's attributes.
    if (Replacing()) ::SetFileAttributesW(path_.c_str(), old_.attributes);
    return true;
  }

  bool Replacing() const override {
    return old_.attributes != INVALID_FILE_ATTRIBUTES;
  }

  bool Unchanged() override {
    // Where nothing was, Commit itself finds out.
    if (!Replacing()) return true;
    // Another file put in its place has other times, or another size.
    return LookAt(path_) == old_;
  }

  std::optional<FileId> Replaces() const override { return old_id_; }
  void SetReplaces(FileId id) { old_id_ = id; }

  std::optional<FileId> Id() const override { return id_; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::wstring temp_;
  std::wstring path_;
  Look old_;                       // without attributes for a new file
  bool deleted_on_close_ = false;  // unless the commit takes it back
  std::wstring target_;  // the native path, for the rename through file_
  std::optional<FileId> id_;
  std::optional<FileId> old_id_;
  bool failed_ = false;
  bool ready_ = false;
  bool committed_ = false;
};

// The values are text of the ANSI code page, as the table takes it.
class Win32Profile : public Profile {
 public:
  explicit Win32Profile(std::wstring full_path)
      : full_path_(std::move(full_path)) {}

  std::optional<std::string> Read(const std::string& section,
                                  const std::string& key) override {
    const std::optional<std::wstring> wide_section = WideFromUtf8(section);
    const std::optional<std::wstring> wide_key = WideFromUtf8(key);
    if (full_path_.empty() || !wide_section || !wide_key) return std::nullopt;
    // The reader strips and unquotes a default it hands back, so the
    // caller's default cannot pass through it. Two sentinels tell an
    // absent key from a value that happens to equal one of them.
    std::wstring value = ReadWithDefault(*wide_section, *wide_key, L"\x01");
    if (value == L"\x01" &&
        ReadWithDefault(*wide_section, *wide_key, L"\x02") == L"\x02")
      return std::nullopt;
    std::string ansi = AnsiFromWide(value, 0);
    if (ansi.size() > kProfileValueMax)
      ansi.resize(
          common::CharacterPrefix(ansi, kProfileValueMax, ReadLeadBytes())
              .size());
    return ansi;
  }

  std::vector<std::string> Keys(const std::string& section) override {
    std::vector<std::string> keys;
    const std::optional<std::wstring> wide_section = WideFromUtf8(section);
    if (full_path_.empty() || !wide_section) return keys;
    // Without a key name the reader lists the section's keys, each ended
    // by a NUL; a list cut by the buffer's end comes back 2 short of it.
    std::wstring buf(kProfileBufferSize, L'\0');
    DWORD len;
    for (;;) {
      const DWORD size = static_cast<DWORD>(buf.size());
      len = ::GetPrivateProfileStringW(wide_section->c_str(), nullptr, L"",
                                       &buf[0], size, full_path_.c_str());
      if (len + 2 < size || size >= kProfileBufferMax) break;
      buf.resize(size * 2);
    }
    std::set<std::string> seen;
    for (std::size_t at = 0; at < len;) {
      std::size_t end = buf.find(L'\0', at);
      if (end == std::wstring::npos || end > len) end = len;
      // A name, the program's text: UTF-8.
      std::string key =
          Utf8FromWide(std::wstring_view(buf).substr(at, end - at));
      at = end + 1;
      // Wine lists a comment line as a key.
      if (key.empty() || key.front() == ';') continue;
      std::string folded = key;
      for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (seen.insert(std::move(folded)).second) keys.push_back(std::move(key));
    }
    return keys;
  }

 private:
  std::wstring ReadWithDefault(const std::wstring& section,
                               const std::wstring& key,
                               const wchar_t* fallback) {
    // The reader's last characters before the end of its buffer cannot be
    // trusted (Wine drops one more when a quoted value just fills it), so
    // the buffer grows until the value ends well before its end.
    std::wstring buf(kProfileBufferSize, L'\0');
    for (;;) {
      const DWORD size = static_cast<DWORD>(buf.size());
      const DWORD len =
          ::GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback,
                                     &buf[0], size, full_path_.c_str());
      if (len + 2 < size || size >= kProfileBufferMax) {
        buf.resize(std::min<DWORD>(len, size));
        return buf;
      }
      buf.resize(size * 2);
    }
  }

  std::wstring full_path_;
};

}  // namespace

PathStyle NativePathStyle() { return PathStyle{true}; }

std::string NameKey(const std::string& name) {
  std::optional<std::wstring> wide = WideFromUtf8(name);
  if (!wide || wide->empty()) return name;
  ::CharUpperBuffW(&(*wide)[0], static_cast<DWORD>(wide->size()));
  return Utf8FromWide(*wide);
}

namespace {

// No directory name holds "*" or "?", so such a directory part names none;
// the system calls the whole name invalid instead.
bool WildcardInDirectory(const std::string& pattern) {
  const std::size_t last = pattern.find_last_of("\\/");
  return last != std::string::npos && pattern.find_first_of("*?") < last;
}

// Whether a search failed with `code` because the directory part of
// `pattern` names no directory. A file in the directory's place makes the
// whole name invalid.
bool DirectoryMissing(const std::string& pattern, DWORD code) {
  if (code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY) return true;
  if (code != ERROR_INVALID_NAME) return false;
  const std::size_t last = pattern.find_last_of("\\/");
  if (last == std::string::npos) return false;
  const std::optional<std::wstring> dir =
      WideFromUtf8(std::string_view(pattern).substr(0, last));
  const DWORD attributes =
      dir ? ::GetFileAttributesW(dir->c_str()) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& pattern, Error* error) {
  std::vector<std::string> names;
  const std::optional<std::wstring> wide = WidePath(pattern, error);
  if (!wide) return names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(wide->c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if ((code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME) &&
        WildcardInDirectory(pattern))
      return names;
    if (DirectoryMissing(pattern, code))
      Report(error, {Error::kNoDirectory});
    else if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
      Report(error, {Error::kSystem, code});
    return names;
  }
  if (!EachFound(find, data, [&names](const WIN32_FIND_DATAW& found) {
        if ((found.dwFileAttributes & kSkippedAttributes) == 0)
          names.push_back(Utf8FromWide(found.cFileName));
      }))
    Report(error, LastSystemError());
  return names;
}

bool OutputExists(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path, nullptr);
  if (!wide) return false;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(wide->c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    found = (data.dwFileAttributes & kSkippedAttributes) == 0;
  } while (!found && ::FindNextFileW(find, &data));
  ::FindClose(find);
  return found;
}

// Wine makes no symlinks, and Windows' are rare where text is kept.
std::string FinalPath(const std::string& path) { return path; }
std::string FinalPathOfNewFile(const std::string& path) { return path; }
std::string FinalPaths::OfFile(const std::string& path) { return path; }

namespace {

std::uint64_t Joined(DWORD high, DWORD low) {
  return (std::uint64_t{high} << 32) | low;
}

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.id = IdOf(info);
  stamp.size = Joined(info.nFileSizeHigh, info.nFileSizeLow);
  stamp.modified = static_cast<std::int64_t>(Joined(
      info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return stamp;
}

}  // namespace

std::optional<FileStamp> StampFile(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path, nullptr);
  if (!wide) return std::nullopt;
  const HANDLE file = ::CreateFileW(
      wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!ok) return std::nullopt;
  return StampOf(info);
}

bool HasStamp(const std::string& path, const FileStamp& stamp) {
  const std::optional<std::wstring> wide = WidePath(path, nullptr);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!wide ||
      !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data))
    return false;
  return Joined(data.nFileSizeHigh, data.nFileSizeLow) == stamp.size &&
         static_cast<std::int64_t>(
             Joined(data.ftLastWriteTime.dwHighDateTime,
                    data.ftLastWriteTime.dwLowDateTime)) == stamp.modified;
}

namespace {

class Win32InputFile : public InputFile {
 public:
  Win32InputFile(HANDLE file, DWORD size) : file_(file), size_(size) {}
  ~Win32InputFile() override { ::CloseHandle(file_); }
  std::uint64_t Size() const override { return size_; }
  std::int64_t Read(char* data, std::size_t size) override {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 0x40000000));
    DWORD got = 0;
    if (!::ReadFile(file_, data, chunk, &got, nullptr)) {
      error_ = LastSystemError();
      return -1;
    }
    return got;
  }
  bool Rewind() override {
    if (::SetFilePointer(file_, 0, nullptr, FILE_BEGIN) == 0) return true;
    error_ = LastSystemError();
    return false;
  }
  std::optional<FileId> Id() override {
    const std::optional<FileStamp> stamp = Stamp();
    return stamp ? std::optional(stamp->id) : std::nullopt;
  }
  // Asked only when wanted: under Wine the volume serial number in the
  // answer is a round trip to its volume manager (half a millisecond; the
  // size takes a microsecond).
  std::optional<FileStamp> Stamp() override {
    if (!stamp_) {
      BY_HANDLE_FILE_INFORMATION info;
      if (::GetFileInformationByHandle(file_, &info)) stamp_ = StampOf(info);
    }
    return stamp_;
  }

 private:
  HANDLE file_;
  std::uint64_t size_;
  std::optional<FileStamp> stamp_;
};

}  // namespace

std::unique_ptr<InputFile> OpenInput(const std::string& path, Error* error) {
  const std::optional<std::wstring> wide = WidePath(path, error);
  if (!wide) return nullptr;
  const HANDLE file = ::CreateFileW(
      wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A directory is refused as access denied; say what it is instead.
    const Error open_error = LastSystemError();
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    Report(error, attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                      ? Error{Error::kIsDirectory}
                      : open_error);
    return nullptr;
  }
  // A pipe or a device is no disk file.
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
  DWORD high = 0;
  ::SetLastError(NO_ERROR);
  const DWORD low = disk ? ::GetFileSize(file, &high) : 0;
  const bool known =
      disk && (low != INVALID_FILE_SIZE || ::GetLastError() == NO_ERROR);
  if (!known || high != 0 || low > kMaxLoadSize) {
    Report(error, !disk    ? Error{Error::kNotRegularFile}
                  : !known ? LastSystemError()
                           : Error{Error::kTooLarge});
    ::CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(file, low);
}

namespace {

// The look of the file a save would replace (without attributes for a new
// file), as BeginSave judges it before it makes anything.
std::optional<Look> CheckSaveTarget(const std::wstring& path, Error* error) {
  const Look old = LookAt(path);
  const bool replacing = old.attributes != INVALID_FILE_ATTRIBUTES;
  if (replacing && (old.attributes & kUnsavableAttributes) != 0) {
    Report(error, UnsavableError(old.attributes));
    return std::nullopt;
  }
  if (!replacing && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    Report(error, CreateError());
    return std::nullopt;
  }
  return old;
}

}  // namespace

bool SavesReplaceOpenFiles() { return false; }

bool SaveWouldBegin(const std::string& path, Error* error, bool* link) {
  if (link) *link = false;
  const std::optional<std::wstring> wide = WidePath(path, error);
  if (!wide || !CheckSaveTarget(*wide, error)) return false;
  const std::wstring dir = DirectoryOf(*wide);
  const DWORD attributes =
      ::GetFileAttributesW(dir.empty() ? L"." : dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    Report(error, {Error::kNoOutputDirectory});
    return false;
  }
  return true;
}

// A worker's save differs only in telling what it replaces, which takes an
// open of the old file.
std::unique_ptr<AtomicSave> BeginSave(const std::string& path, Error* error,
                                      SaveFrom from) {
  std::optional<std::wstring> wide = WidePath(path, error);
  if (!wide) return nullptr;
  // A name the listing lacked is taken for a new file without a look: under
  // Wine a look at a name that is not there reads the whole directory, and
  // the move without replacing fails where something is there after all.
  const std::optional<Look> old = from == SaveFrom::kWorkerUnlisted
                                      ? Look{}
                                      : CheckSaveTarget(*wide, error);
  if (!old) return nullptr;
  auto save = std::make_unique<Win32AtomicSave>(std::move(*wide), *old);
  if (!save->Open()) {
    Report(error, save->error());
    return nullptr;
  }
  if (from != SaveFrom::kCaller && save->Replacing()) {
    if (const auto stamp = StampFile(path)) save->SetReplaces(stamp->id);
  }
  return save;
}

namespace {

// All of `path`, opened as the profile reader opens it: others may be
// writing the file meanwhile.
std::optional<std::string> ReadShared(const std::wstring& path, Error* error) {
  const HANDLE file = ::CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Report(error, LastSystemError());
    return std::nullopt;
  }
  // NUL and the other devices read as empty or endless: no options file.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    Report(error, {Error::kNotRegularFile});
    ::CloseHandle(file);
    return std::nullopt;
  }
  std::string content;
  char buf[16384];
  DWORD got = 0;
  bool ok;
  while ((ok = ::ReadFile(file, buf, sizeof buf, &got, nullptr) != 0) &&
         got != 0 && content.size() <= kMaxLoadSize)
    content.append(buf, got);
  if (!ok) Report(error, LastSystemError());
  if (ok && got != 0) Report(error, {Error::kTooLarge});
  // As LoadFile: a file must hold what its size says.
  const DWORD size = ::GetFileSize(file, nullptr);
  const bool whole = ok && got == 0 && size == content.size();
  if (ok && got == 0 && !whole) Report(error, {Error::kChangedSize});
  ::CloseHandle(file);
  if (!whole) return std::nullopt;
  return content;
}

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path, Error* error) {
  // The profile reader takes a file it cannot open for one without keys,
  // so the file is read here first. A file in UTF-8 or UTF-16 is read by
  // the portable reader: the system's reads a UTF-8 mark as part of the
  // first line on Windows (not on Wine), and hands UTF-8 and UTF-16 on in
  // the ANSI code page, which loses what that cannot spell.
  const std::optional<std::wstring> wide = WidePath(path, error);
  if (!wide) return nullptr;
  std::optional<std::string> content = ReadShared(*wide, error);
  if (!content) return nullptr;
  std::optional<ProfileText> text = ReadProfileText(std::move(*content));
  if (!text) {
    Report(error, {Error::kOddUtf16});
    return nullptr;
  }
  if (text->utf8) return std::make_unique<IniProfile>(text->text, true);
  // The reader looks for a bare file name in the Windows directory.
  return std::make_unique<Win32Profile>(FullPath(*wide));
}

void UpperCaseInPlace(char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
    ::CharUpperBuffA(data, chunk);
    data += chunk;
    size -= chunk;
  }
}

// A file size limit is a POSIX matter. Ctrl-C stays ignored where the
// process was started so: that flag keeps the event from every handler.
void PrepareProcessForSaves() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
    return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return std::max(1, count);
}

int OpenFilesAllowed() { return 1 << 20; }

// Console interrupts come on a thread of their own.
std::thread StartThread(std::function<void()> work) {
  return std::thread(std::move(work));
}

// The Windows heap keeps freed blocks of this size on its own.
void PrepareHeapForFiles() {}

}  // namespace platform
