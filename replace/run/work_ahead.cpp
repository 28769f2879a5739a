#include "replace/run/work_ahead.h"

#include <algorithm>
#include <new>

#include "replace/run/line_chunks.h"

namespace textswap {
int WorkersFor(int cores) {
  // Measured: on one core the workers gain nothing; on two, in place, they
  // flush at once and halve the time. Past 8 the flushes gain no more, and
  // under Wine, whose server takes every file call in turn, more workers
  // only wait longer.
  if (cores <= 1) return 0;
  return std::min(cores, 8);
}

WorkAheadLimits LimitsFor(int open_files) {
  WorkAheadLimits limits;
  limits.files = static_cast<std::size_t>(
      std::clamp((open_files - 24) / 2, 0, static_cast<int>(limits.files)));
  return limits;
}

WorkAhead::WorkAhead(const std::vector<FilePair>& files,
                     const TextTables& tables, bool rewrite_all,
                     const CaseMap& case_map, int workers,
                     WorkAheadLimits limits, bool guard_replacements)
    : files_(files),
      tables_(tables),
      case_map_(case_map),
      limits_{std::min(limits.files, kMostFilesAhead), limits.bytes},
      guard_(guard_replacements),
      slots_(files.size()),
      rewrite_all_(rewrite_all) {
  threads_.reserve(static_cast<std::size_t>(std::max(workers, 0)));
  try {
    for (int w = 0; w < workers; ++w)
      threads_.push_back(platform::StartThread([this] { Work(); }));
  } catch (const std::system_error&) {
    if (threads_.empty()) throw;  // the ones that started are enough
  }
}

WorkAhead::~WorkAhead() { StopWorkers(); }

void WorkAhead::StopWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  Wake(Wakeup::kStopped);
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void WorkAhead::Wake(Wakeup wakeup) {
  switch (wakeup) {
    case Wakeup::kStopped:
      // The caller stops the workers; it waits for none of them then.
      claimable_.notify_all();
      room_.notify_all();
      may_open_.notify_all();
      return;
    case Wakeup::kClaimable:
      // One: a woken worker wakes the next one itself.
      claimable_.notify_one();
      return;
    case Wakeup::kFinished:
      finished_.notify_one();
      return;
    case Wakeup::kRoom:
      // Each waits for room of its own size.
      room_.notify_all();
      return;
    case Wakeup::kReleased:
      released_.notify_one();
      return;
    case Wakeup::kReplaceEnded:
      may_open_.notify_all();
      return;
  }
}

bool WorkAhead::Claimable() const {
  return next_ < slots_.size() && next_ - taken_ < limits_.files;
}

void WorkAhead::Work() {
  PerWorker worker;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!stop_ && !Claimable()) {
      ++sleeping_;
      claimable_.wait(lock, [this] { return stop_ || Claimable(); });
      --sleeping_;
    }
    if (stop_) return;
    const std::size_t i = next_++;
    const bool rewrite_all = rewrite_all_;
    // A woken worker wakes the next, so that the caller, which commits
    // every file and is the one the run waits for, wakes few.
    const bool wake = sleeping_ > 0 && Claimable();
    lock.unlock();
    if (wake) Wake(Wakeup::kClaimable);
    std::optional<Done> done;
    try {
      done = Rewrite(i, rewrite_all, worker);
    } catch (const std::bad_alloc&) {
      // ProcessOnce does the file again and says so.
      done.reset();
    }
    TrimInputBuffer(worker.buffer);
    lock.lock();
    slots_[i].done = std::move(done);
    slots_[i].finished = true;
    // Only the caller waits for a file, and only for the next it takes.
    if (i == taken_) Wake(Wakeup::kFinished);
  }
}

WorkAhead::Opening::Opening(WorkAhead& ahead) : ahead_(ahead) {
  if (!ahead_.guard_) return;
  std::unique_lock lock(ahead_.mutex_);
  ahead_.may_open_.wait(lock,
                        [this] { return ahead_.stop_ || !ahead_.replacing_; });
  stopped_ = ahead_.stop_;
  ++ahead_.opening_;
}

WorkAhead::Opening::~Opening() {
  if (!ahead_.guard_) return;
  const std::lock_guard lock(ahead_.mutex_);
  --ahead_.opening_;
  if (ahead_.replacing_) ahead_.Wake(Wakeup::kReleased);
}

bool WorkAhead::HeldInput::Open(const std::string& path) {
  const Opening opening(ahead_);
  return OpenWithin(opening, path);
}

bool WorkAhead::HeldInput::OpenWithin(const Opening& opening,
                                      const std::string& path) {
  Close();
  if (opening.Stopped()) return false;
  std::unique_ptr<platform::InputFile> file = platform::OpenInput(path);
  if (!file) return false;
  std::optional<platform::FileId> id = file->Id();
  if (ahead_.guard_) {
    const std::lock_guard lock(ahead_.mutex_);
    if (id && id->Known()) {
      ahead_.held_.insert(*id);
    } else {
      ++ahead_.held_untold_;
    }
  }
  file_ = std::move(file);
  id_ = id;
  return true;
}

void WorkAhead::HeldInput::Close() {
  if (!file_) return;
  file_.reset();
  if (ahead_.guard_) {
    const std::lock_guard lock(ahead_.mutex_);
    if (id_ && id_->Known()) {
      ahead_.held_.erase(ahead_.held_.find(*id_));
    } else {
      --ahead_.held_untold_;
    }
    if (ahead_.replacing_) ahead_.Wake(Wakeup::kReleased);
  }
  id_.reset();
}

WorkAhead::Replacing::Replacing(WorkAhead& ahead,
                                const std::optional<platform::FileId>& old)
    : ahead_(ahead) {
  if (!ahead_.guard_) return;
  std::unique_lock lock(ahead_.mutex_);
  ahead_.replacing_ = true;
  ahead_.released_.wait(lock, [&] {
    if (ahead_.opening_ > 0 || ahead_.held_untold_ > 0) return false;
    return old && old->Known() ? !ahead_.held_.contains(*old)
                               : ahead_.held_.empty();
  });
}

WorkAhead::Replacing::~Replacing() {
  if (!ahead_.guard_) return;
  {
    const std::lock_guard lock(ahead_.mutex_);
    ahead_.replacing_ = false;
  }
  ahead_.Wake(Wakeup::kReplaceEnded);
}

std::optional<WorkAhead::Done> WorkAhead::Rewrite(std::size_t i,
                                                  bool rewrite_all,
                                                  PerWorker& worker) {
  const FilePair& file = files_[i];
  Done done;
  // An output that exists may come out as it is, and is then left alone:
  // it is compared before any save is begun. A new one is never listed.
  if (rewrite_all && file.output_listed) {
    switch (CompareAhead(file, worker, done)) {
      case Compared::kAsItIs:
        return done;
      case Compared::kNotPlain:
        return std::nullopt;
      case Compared::kToRewrite:
        done = Done();
        break;
    }
  }
  {
    // Telling what the save replaces opens it. Begun before the input is
    // held, so that no worker waits for the caller with an input open.
    const Opening opening(*this);
    if (opening.Stopped()) return std::nullopt;
    done.save = platform::BeginSave(file.output, nullptr,
                                    file.output_listed
                                        ? platform::SaveFrom::kWorker
                                        : platform::SaveFrom::kWorkerUnlisted);
  }
  // An existing output may need a question, which must come in order.
  if (!done.save || (!rewrite_all && done.save->Replacing()))
    return std::nullopt;
  HeldInput input(*this);
  if (!input.Open(file.source)) return std::nullopt;
  while (!TryReserve(i, input->Size())) {
    // Not with the input open: the caller may be waiting for it to close
    // before it takes the files that would make room.
    const std::uint64_t size = input->Size();
    input.Close();
    WaitForRoom(i, size);
    if (!input.Open(file.source)) return std::nullopt;
  }
  done.input = input.Id();
  done.read = input->Stamp();
  {
    const std::lock_guard lock(mutex_);
    if (stop_) return std::nullopt;
  }
  if (RewriteIntoSave(*input, done.save.get(), tables_, case_map_,
                      worker.buffer, done.changes)
          .kind != Ending::kWritten)
    return std::nullopt;
  // Closed before the save takes the path: in place, Windows refuses to
  // replace a file that is open.
  input.Close();
  if (!done.save->Ready()) return std::nullopt;
  done.final_path = done.save->Replacing() || file.output_listed
                        ? platform::FinalPath(file.output)
                        : platform::FinalPathOfNewFile(file.output);
  return done;
}

WorkAhead::Compared WorkAhead::CompareAhead(const FilePair& file,
                                            PerWorker& worker, Done& done) {
  // One path is one file: the input is the output it is compared with.
  if (file.source == file.output) {
    if (const std::optional<Compared> compared =
            CompareInPlace(file, worker, done))
      return *compared;
    done = Done();
  }
  // Taken before the output is read: a change meanwhile shows at the
  // commit.
  const std::optional<platform::FileStamp> stamp =
      platform::StampFile(file.output);
  if (!stamp) return Compared::kToRewrite;
  HeldInput existing(*this);
  HeldInput input(*this);
  {
    const Opening opening(*this);
    if (!existing.OpenWithin(opening, file.output))
      return opening.Stopped() ? Compared::kNotPlain : Compared::kToRewrite;
    if (!input.OpenWithin(opening, file.source)) return Compared::kNotPlain;
  }
  platform::Error error;
  return Judge(CompareRewrite(*input, *existing, tables_, case_map_,
                              worker.buffer, done.changes, error),
               file, *input, stamp, done);
}

std::optional<WorkAhead::Compared> WorkAhead::CompareInPlace(
    const FilePair& file, PerWorker& worker, Done& done) {
  HeldInput input(*this);
  if (!input.Open(file.source)) return Compared::kNotPlain;
  platform::Error error;
  const std::optional<Comparison> comparison =
      CompareRewriteWithItself(*input, tables_, case_map_, worker.buffer,
                               worker.content, done.changes, error);
  if (!comparison) return std::nullopt;
  // Stamped as it was opened, before it was read: a change since shows at
  // the commit.
  return Judge(*comparison, file, *input, input->Stamp(), done);
}

WorkAhead::Compared WorkAhead::Judge(
    Comparison comparison, const FilePair& file, platform::InputFile& input,
    const std::optional<platform::FileStamp>& output_stamp, Done& done) {
  switch (comparison) {
    case Comparison::kSame:
      break;
    case Comparison::kDiffers:
      return Compared::kToRewrite;
    case Comparison::kNotLoaded:
      return Compared::kNotPlain;
  }
  // The save's refusals still hold, as a save would meet them; judged
  // here, so that the caller, which commits every file, only looks at the
  // stamp.
  bool link = false;
  if (!platform::SaveWouldBegin(file.output, nullptr, &link))
    return Compared::kNotPlain;
  done.input = input.Id();
  done.read = input.Stamp();
  done.as_it_is = output_stamp;
  if (link) done.final_path = platform::FinalPath(file.output);
  return Compared::kAsItIs;
}

bool WorkAhead::TryReserve(std::size_t i, std::uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  if (!stop_ && taken_ != i && bytes_ + bytes > limits_.bytes) return false;
  bytes_ += bytes;
  slots_[i].bytes = bytes;
  return true;
}

void WorkAhead::WaitForRoom(std::size_t i, std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] {
    return stop_ || taken_ == i || bytes_ + bytes <= limits_.bytes;
  });
}

std::optional<WorkAhead::Done> WorkAhead::Take(std::size_t i) {
  std::unique_lock lock(mutex_);
  Slot& slot = slots_[i];
  // Workers begin files in order and up to the limit past the last one
  // taken, so this one is begun or next.
  finished_.wait(lock, [&] { return slot.finished; });
  bytes_ -= slot.bytes;
  slot.bytes = 0;
  taken_ = i + 1;
  std::optional<Done> done = std::move(slot.done);
  slot.done.reset();
  // Workers sleep until half the files ahead are taken, then wake one
  // another: a wake-up costs the caller more than a commit (a futex call
  // and a processor woken on Linux, a round trip to the server under Wine).
  const bool wake =
      sleeping_ > 0 && Claimable() && next_ - taken_ <= limits_.files / 2;
  lock.unlock();
  if (wake) Wake(Wakeup::kClaimable);
  Wake(Wakeup::kRoom);
  return done;
}

void WorkAhead::NoteReplaced(bool replacing,
                             const std::optional<platform::FileId>& old) {
  if (!replacing) return;
  if (old && old->Known()) {
    replaced_.insert(*old);
  } else {
    blind_ = true;
  }
}

bool WorkAhead::Commit(Done& done) {
  if (!done.save) return true;
  if (!done.save->Replacing()) return done.save->Commit();
  const Replacing replacing(*this, done.save->Replaces());
  return done.save->Commit();
}

bool WorkAhead::DropAhead() {
  if (dropped_) return false;
  dropped_ = true;
  StopWorkers();
  // Their saves go with them, temporary files and all.
  for (Slot& slot : slots_) slot.done.reset();
  return true;
}

bool WorkAhead::StillCurrent(const FilePair& file, const Done& done) const {
  if (blind_ || replaced_.count(*done.input) != 0) return false;
  if (!done.read || !platform::HasStamp(file.source, *done.read)) return false;
  if (!done.save) return platform::StampFile(file.output) == done.as_it_is;
  return done.save->Unchanged();
}

int WorkAhead::Process(std::size_t i, RunState& state, Context& context) {
  const FilePair& file = files_[i];
  std::optional<Done> done;
  if (!dropped_) done = Take(i);
  // A file system that tells no files apart leaves it to ProcessOnce.
  if (done && done->input && done->input->Known() &&
      StillCurrent(file, *done)) {
    // As ProcessOnce: a file taken before to the same output, or written
    // by this run, passes over without a word. A new file's path may have
    // been made meanwhile, which changes its final path: ProcessOnce
    // judges it then, and a file this run wrote, which it does not replace.
    const platform::FileId input = *done->input;
    if (done->final_path.empty())
      done->final_path = final_paths_.OfFile(file.output);
    std::string input_key = input_keys_.Of(file.source, context.path_style);
    std::string output_key = OutputKey(done->final_path);
    const bool taken = TakenBefore(input, input_key, output_key, state);
    const platform::AtomicSave* save = done->save.get();
    if (taken && (!save || save->Replacing())) return ResultYes;
    const std::optional<platform::FileId> old =
        save ? save->Replaces() : done->as_it_is->id;
    const bool replaces_written = (!save || save->Replacing()) &&
                                  (!old || state.WrittenFiles.contains(*old));
    if (!taken && !replaces_written && Commit(*done)) {
      ++committed_ahead_;
      NoteTaken(input, std::move(input_key), std::move(output_key), state);
      if (save) NoteReplaced(save->Replacing(), save->Replaces());
      NoteWritten(file.source, file.output,
                  save ? save->Id() : done->as_it_is->id, input, state);
      return Conclude({Ending::kWritten}, file.source, file.output,
                      done->changes, state, context);
    }
  }
  // Dropped (its temporary file removed) before the path is saved anew.
  done.reset();
  // The file ProcessOnce may replace, which a later input may be; where
  // it cannot be examined, whether there is one at all.
  const std::optional<platform::FileStamp> old =
      platform::StampFile(file.output);
  const bool existed = old || platform::OutputExists(file.output);
  const std::optional<platform::FileId> old_id =
      old ? std::optional(old->id) : std::nullopt;
  const std::int64_t written_before = state.FileCount;
  int result;
  {
    std::optional<Replacing> replacing;
    if (existed) replacing.emplace(*this, old_id);
    const RoomForNow room(context, [this] { return DropAhead(); });
    result = ProcessOnce(file.source, file.output, tables_, state, context);
  }
  if (state.FileCount != written_before) NoteReplaced(existed, old_id);
  {
    const std::lock_guard lock(mutex_);
    rewrite_all_ = state.RewriteAll;
  }
  return result;
}

}  // namespace textswap
