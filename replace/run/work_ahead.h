// Files of one pattern rewritten ahead on worker threads into saves that
// wait, written and flushed, for the caller to commit them in file order.
// Only a file whose output needs no question is worked ahead; whatever
// did not go plainly (a failure, a question, a path that changed since)
// is left to ProcessOnce, in order, so that everything the user sees is
// what a run of one file at a time gives.
//
// Threads: the caller (the thread that makes the WorkAhead and calls
// Process) and the workers. Each field below says who may touch it: fixed
// once made, read by all; guarded by mutex_; or the caller's alone. The
// table and the case map never change, so they are read without the lock.
//
// Two rules keep the threads from waiting on each other in a circle:
// 1. No worker waits for the caller while it holds an input open: it
//    begins the save (which opens the output) before it opens the input,
//    opens an output it compares with and the input under one Opening,
//    and closes the input before it waits for room. The caller may then
//    wait, before it replaces a file, until no worker holds that file open
//    (Replacing), and a worker that waits for room always gets it once the
//    caller takes the files before its own.
// 2. Only the caller stops the workers (StopWorkers, from the destructor
//    and DropAhead). So while the caller waits for file i (Take), the
//    worker that began it goes on to its end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/run/process_file.h"
#include "replace/run/run_state.h"
#include "replace/run/same_output.h"
#include "replace/run/text_tables.h"

namespace textswap {

// One input file and where its output goes.
struct FilePair {
  std::string source;
  std::string output;
  // False where the output's name was not in its directory's listing: the
  // work ahead then begins it as a new file without a look at the path.
  bool output_listed = true;
};

// The most files that may wait ahead at once. Each holds a save, and the
// caller's own is one more: all of them must be saves the platform can
// remove on a kill.
constexpr std::size_t kMostFilesAhead = 32;
static_assert(kMostFilesAhead + 1 <= platform::kMostUnfinishedSaves,
              "a kill must find the temporary file of every file ahead");

// How many files may wait ahead at once (a WorkAhead takes more as
// kMostFilesAhead) and how many of their bytes: in place, the disk holds at
// most about that much more than before.
struct WorkAheadLimits {
  std::size_t files = kMostFilesAhead;
  std::uint64_t bytes = std::uint64_t{64} << 20;
};

// The limits where `open_files` may be open at once: a file ahead holds
// one descriptor, two while it is rewritten, and the caller keeps room for
// its own (a single file ahead is none).
WorkAheadLimits LimitsFor(int open_files);

// The workers worth starting on `cores` usable processors: none on one,
// where the caller alone is as fast.
int WorkersFor(int cores);

class WorkAhead {
 public:
  // Starts `workers` threads on `files`, in order. They read `tables` and
  // `case_map`, which never change, and RewriteAll as it was when each file
  // was begun: `rewrite_all` at first, then as Process leaves it. Throws
  // std::system_error when no thread could be started.
  // `guard_replacements`: no file is replaced while a worker holds it open
  // (below); where the platform would replace it anyway, a test may still
  // ask for that.
  WorkAhead(const std::vector<FilePair>& files, const TextTables& tables,
            bool rewrite_all, const CaseMap& case_map, int workers,
            WorkAheadLimits limits = WorkAheadLimits(),
            bool guard_replacements = !platform::SavesReplaceOpenFiles());
  // Stops the workers; every save not taken is dropped, its temporary
  // file removed.
  ~WorkAhead();
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // Processes file `i` as ProcessOnce does, committing the work done ahead
  // for it where that is still what ProcessOnce would do now, and otherwise
  // calling ProcessOnce. Called for i = 0, 1, ... in order, on the thread
  // that made this.
  int Process(std::size_t i, RunState& state, Context& context);

  // How many files were committed from the work done ahead.
  std::size_t CommittedAhead() const { return committed_ahead_; }

 private:
  // A file rewritten ahead: its save, readied and uncommitted.
  struct Done {
    std::unique_ptr<platform::AtomicSave> save;
    std::optional<platform::FileId> input;
    // The input's stamp as it was opened to be read.
    std::optional<platform::FileStamp> read;
    std::int64_t changes = 0;
    // Of the output, as FinalPath gives it; empty for an output left as it
    // is that is no symlink, which the caller resolves by its directory,
    // taken in file order.
    std::string final_path;
    // No save: the output would come out as it is, and had this stamp
    // when it was compared.
    std::optional<platform::FileStamp> as_it_is;
  };
  struct Slot {
    bool finished = false;     // the worker that began it is done with it
    std::optional<Done> done;  // nothing: left to ProcessFile
    std::uint64_t bytes = 0;   // counted against the limit while held
  };

  // Windows refuses to replace a file that is open under any of its
  // names. So there (guard_) the caller replaces nothing while a worker
  // opens a file (Opening) or holds open the one to be replaced
  // (HeldInput), and no worker opens a file while it replaces one
  // (Replacing). Elsewhere the three do nothing but open and close.
  class Opening {
   public:
    explicit Opening(WorkAhead& ahead);
    ~Opening();
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;
    // The run stopped before the worker could open anything.
    bool Stopped() const { return stopped_; }

   private:
    WorkAhead& ahead_;
    bool stopped_ = false;
  };
  class HeldInput {
   public:
    explicit HeldInput(WorkAhead& ahead) : ahead_(ahead) {}
    ~HeldInput() { Close(); }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    bool Open(const std::string& path);
    // Open, within an Opening the caller holds: several files are opened
    // under one, so that no worker waits for the caller with one open.
    bool OpenWithin(const Opening& opening, const std::string& path);
    void Close();
    platform::InputFile* operator->() const { return file_.get(); }
    platform::InputFile& operator*() const { return *file_; }
    const std::optional<platform::FileId>& Id() const { return id_; }

   private:
    WorkAhead& ahead_;
    std::unique_ptr<platform::InputFile> file_;
    std::optional<platform::FileId> id_;
  };
  class Replacing {
   public:
    // `old`: nothing, or unknown, for a file that could not be told.
    Replacing(WorkAhead& ahead, const std::optional<platform::FileId>& old);
    ~Replacing();
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;

   private:
    WorkAhead& ahead_;
  };

  // Whom a change may let go on. Wake is the one place that wakes a
  // waiting thread; each caller has decided, under the lock, that the
  // change is one the waiters wait for.
  enum class Wakeup {
    kStopped,       // stop_ set: every worker, wherever it waits
    kClaimable,     // a file may be begun: one sleeping worker
    kFinished,      // the file the caller waits for (Take) is done
    kRoom,          // a file was taken: bytes and the turn for TryReserve
    kReleased,      // an opening or a held input ended: the caller, when
                    // it waits to replace a file (Replacing)
    kReplaceEnded,  // no replacement under way: workers waiting to open
  };
  void Wake(Wakeup wakeup);

  void Work();
  // Whether a worker may begin the next file; called with mutex_ held.
  bool Claimable() const;
  // File `i` rewritten into a readied save; nothing when that did not go
  // plainly.
  // What a worker keeps from file to file.
  struct PerWorker {
    std::string buffer;   // the input buffer, as the caller's is
    std::string content;  // of a file compared with itself
  };
  std::optional<Done> Rewrite(std::size_t i, bool rewrite_all,
                              PerWorker& worker);
  // What a file whose output exists comes to: kAsItIs, where its rewrite is
  // what the output holds and a save of it would begin (`done` then holds
  // it); kToRewrite where it differs or there is no output to compare
  // with; kNotPlain where the file is left to ProcessOnce.
  enum class Compared { kAsItIs, kToRewrite, kNotPlain };
  Compared CompareAhead(const FilePair& file, PerWorker& worker, Done& done);
  // CompareAhead of a file that is its own output, opened once; nothing
  // where it is too large to be held (CompareRewriteWithItself).
  std::optional<Compared> CompareInPlace(const FilePair& file,
                                         PerWorker& worker, Done& done);
  // The end of a comparison: kAsItIs, with `done` filled in, where the
  // rewrite is what the output holds and a save of it would begin.
  // `output_stamp`: the output's, taken before it was read.
  Compared Judge(Comparison comparison, const FilePair& file,
                 platform::InputFile& input,
                 const std::optional<platform::FileStamp>& output_stamp,
                 Done& done);
  // Counts the bytes of file `i` against the limit where they fit, or it
  // is the next to be taken; false otherwise.
  bool TryReserve(std::size_t i, std::uint64_t bytes);
  // Waits until TryReserve could succeed.
  void WaitForRoom(std::size_t i, std::uint64_t bytes);
  // What was done ahead for file `i`, once it is done.
  std::optional<Done> Take(std::size_t i);
  // Stops the workers and waits for them to end.
  void StopWorkers();
  // Ends the work ahead for the rest of the files, its saves dropped, so
  // that the disk holds what a run of one file at a time leaves there;
  // false where it had ended before. Called by the caller only.
  bool DropAhead();
  // Whether committing `done` is what ProcessOnce would do now.
  // The input must be as the worker read it, by the stamp a run of one
  // file at a time takes (an edit that keeps the file, appended, cut or
  // rewritten where it is, shows only there), and the output as the worker
  // found it.
  bool StillCurrent(const FilePair& file, const Done& done) const;
  // Commits the save of `done`; a replacement once no worker holds what it
  // replaces. An output left as it is needs nothing more.
  bool Commit(Done& done);
  // A file written in this pattern; `old`: the one it replaced.
  void NoteReplaced(bool replacing, const std::optional<platform::FileId>& old);

  // Fixed once made; read by all.
  const std::vector<FilePair>& files_;
  const TextTables& tables_;
  const CaseMap& case_map_;
  const WorkAheadLimits limits_;
  const bool guard_;

  std::mutex mutex_;
  // Waited on with mutex_; woken by Wake only.
  std::condition_variable claimable_;  // workers: a file to begin, or stop
  std::condition_variable finished_;   // the caller: the file it takes
  std::condition_variable room_;       // workers: room for TryReserve
  std::condition_variable may_open_;   // workers: no replacement under way
  std::condition_variable released_;   // the caller: the file it replaces
                                       // is held open by no worker

  // Guarded by mutex_.
  std::vector<Slot> slots_;
  std::size_t next_ = 0;   // the next file a worker begins
  std::size_t taken_ = 0;  // files the caller has taken
  int sleeping_ = 0;       // workers waiting for a file to begin
  std::uint64_t bytes_ = 0;
  bool rewrite_all_ = false;
  bool stop_ = false;
  std::multiset<platform::FileId> held_;  // inputs open on workers
  int held_untold_ = 0;  // of them, ones that could not be told
  int opening_ = 0;
  bool replacing_ = false;

  // The caller's alone.
  bool dropped_ = false;  // DropAhead was called
  // Files replaced in this pattern: a later input that is one of them may
  // have been read before it was replaced.
  std::set<platform::FileId> replaced_;
  // A file was replaced that could not be told: any later input may be it,
  // and none is committed from work ahead any more.
  bool blind_ = false;
  std::size_t committed_ahead_ = 0;
  platform::FinalPaths final_paths_;
  InputKeys input_keys_;
  std::vector<std::thread> threads_;
};

}  // namespace textswap
