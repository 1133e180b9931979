/*
 * Copies or extracts an import's source ahead of time into a tree of its own, then answers the
 * later request by renaming that tree, or a folder in it, to the destination. `stage` publishes a
 * job in `current_` and does the work on the calling thread; a request on another thread takes the
 * job out, waits for its end, checks that source and names still fit, and renames. `mutex_` guards
 * which job is current, while each job's own mutex guards its state and progress. An empty
 * optional means the caller must do the work itself.
 */
#include "commands/content_staging.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

#include "archive/copy.h"
#include "archive/entries.h"
#include "archive/extract.h"
#include "archive/names.h"
#include "archive/report.h"
#include "archive/walk.h"
#include "base/data_folder.h"
#include "io/file_stamp.h"
#include "io/paths.h"

namespace stowmark::commands {
namespace fs = std::filesystem;

namespace {

// A relative folder path of named components: no empty one, ".", ".." or "\".
bool is_plain_folder_path(std::string_view path) {
  if (path.empty() || path.back() != '/' || path.find('\\') != std::string_view::npos) return false;
  path.remove_suffix(1);
  size_t start = 0;
  // `<=` lets an empty last part be seen: "a//" is "a/" here, so the second round starts at 2,
  // finds "" and refuses it.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  // The length is given because a plain "\0" literal would make an empty view, which is found in
  // every path.
  return !path.empty() && path.find(std::string_view("\0", 1)) == std::string_view::npos;
}

// Failure is only logged; a tree that does not exist is no error, so removing twice does no harm.
void remove_tree(const fs::path& tree) {
  std::error_code ec;
  fs::remove_all(tree, ec);
  if (ec) {
    archive::log_message(archive::LogLevel::kWarn,
                         "Cannot remove the staged tree " + tree.string() + ": " + ec.message());
  }
}

}  // namespace

std::optional<std::string> staged_folder_serving(const std::vector<std::string_view>& names,
                                                 const std::optional<std::string>& prefix) {
  if (!prefix || prefix->empty()) return std::string();
  const std::string_view folder = *prefix;
  const bool any_cut = std::any_of(names.begin(), names.end(),
                                   [&](std::string_view name) { return name.starts_with(folder); });
  // The prefix leaves every name as it is: the whole tree.
  if (!any_cut) return std::string();
  if (!is_plain_folder_path(folder)) return std::nullopt;
  for (const std::string_view name : names) {
    const bool written = archive::is_safe_relative_name(name);
    if (!name.starts_with(folder)) {
      // Left as it is by the prefix: outside the folder, unless refused both ways.
      if (written) return std::nullopt;
      continue;
    }
    // The tree was written by full names, the request would write by cut ones; if only one of the
    // two is refused, the results differ by that file.
    if (archive::is_safe_relative_name(name.substr(folder.size())) != written) return std::nullopt;
  }
  // The closing slash goes: "packs/a/" gives "packs/a".
  return std::string(folder.substr(0, folder.size() - 1));
}

// Shared by the staging thread and the requesting one, so it lives as long as either holds it.
// `mutex` guards `state`, `discarded`, `sink`, `done` and `total`; `cancel` is atomic because the
// running routine looks at it without the lock.
struct ContentStaging::Job {
  enum class State { kRunning, kDone, kFailed };

  fs::path source;
  bool folder = false;
  fs::path tree;
  // Filled by the job before it writes anything; read only once it has ended.
  std::optional<io::FileStamp> stamp;
  std::shared_ptr<const archive::ArchiveListing> listing;
  std::vector<archive::WalkEntry> walked;
  std::atomic<bool> cancel{false};

  std::mutex mutex;
  std::condition_variable ended;
  State state = State::kRunning;
  bool discarded = false;
  archive::Progress sink;  // the waiting request's
  uint64_t done = 0, total = 0;

  // The sink is called under the lock, so `serve` cannot clear it in the middle of a call. It must
  // not call back into the job, which would deadlock.
  void report(uint64_t now_done, uint64_t now_total) {
    std::lock_guard lock(mutex);
    done = now_done;
    total = now_total;
    if (sink) sink(done, total);
  }

  // Once the job's routine returned.
  void finish(bool ok) {
    bool remove = false;
    {
      std::lock_guard lock(mutex);
      // A cancelled job counts as failed even if its routine succeeded, so its tree is removed.
      state = ok && !cancel.load() ? State::kDone : State::kFailed;
      remove = discarded || state == State::kFailed;
    }
    ended.notify_all();
    if (remove) remove_tree(tree);
  }

  // No one takes the job any more: stop it, and remove its tree once it has stopped.
  void drop() {
    // Set before taking the lock, so the writers hear of it at once. If the job still runs,
    // `finish` removes the tree; removing it here would race with the writers.
    cancel = true;
    bool stopped = false;
    {
      std::lock_guard lock(mutex);
      discarded = true;
      stopped = state != State::kRunning;
    }
    if (stopped) remove_tree(tree);
  }
};

ContentStaging::ContentStaging(fs::path root) : root_(std::move(root)) {}

ContentStaging::~ContentStaging() { discard(); }

bool ContentStaging::stage(const fs::path& source, bool folder, size_t threads) {
  auto job = std::make_shared<Job>();
  job->source = io::normalize_path(source);
  job->folder = folder;
  std::shared_ptr<Job> previous;
  {
    std::lock_guard lock(mutex_);
    // Process id and counter, such as "4242-3", keep the trees of successive jobs apart, so a
    // dropped job may still be winding down while the next one writes.
    job->tree = root_ / (std::to_string(::getpid()) + "-" + std::to_string(++counter_));
    previous = std::exchange(current_, job);
  }
  if (previous) previous->drop();

  const auto progress = [job](uint64_t done, uint64_t total) { job->report(done, total); };
  bool ok = false;
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) {
    archive::log_message(archive::LogLevel::kWarn,
                         "Cannot make " + root_.string() + ": " + ec.message());
  } else if (folder) {
    archive::CopySettings settings;
    settings.progress = progress;
    settings.threads = threads;
    settings.cancel = &job->cancel;
    settings.walked = &job->walked;
    ok = archive::copy_tree(job->source, job->tree, archive::CopyOptions{}, settings);
  } else if ((job->stamp = io::file_stamp(job->source))) {
    // The stamp was taken before the archive is read, so a change during extraction shows up as a
    // different stamp in `serve`.
    auto listing = archive::list_archive_cached(job->source);
    if (listing.ok()) {
      job->listing = std::move(listing).value();
      archive::ExtractSettings settings;
      settings.progress = progress;
      settings.threads = threads;
      settings.cancel = &job->cancel;
      settings.listing = job->listing;
      ok = archive::extract_archive(job->source, job->tree, archive::ExtractOptions{}, settings);
    }
  }
  // A step that failed above also comes here, with `ok` false; this is what wakes a waiting
  // request.
  job->finish(ok);
  return ok;
}

void ContentStaging::discard() {
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    job = std::exchange(current_, nullptr);
  }
  if (job) job->drop();
}

// A match hands the job to the caller, out of reach of `discard` and a later `stage`, so the
// caller must serve or drop it. A mismatch leaves it staged.
std::shared_ptr<ContentStaging::Job> ContentStaging::take(const fs::path& source, bool folder) {
  const fs::path normal = io::normalize_path(source);
  std::lock_guard lock(mutex_);
  if (!current_ || current_->folder != folder || current_->source != normal) return nullptr;
  return std::exchange(current_, nullptr);
}

std::optional<bool> ContentStaging::serve_extraction(const fs::path& archive,
                                                     const fs::path& destination,
                                                     const archive::ExtractOptions& options,
                                                     const archive::Progress& progress) {
  const auto job = take(archive, false);
  if (!job) return std::nullopt;
  if (options.addon || options.keep_unchanged || options.delete_file) {
    // Dropped rather than put back: the usual run reads the source itself, and the staging would
    // only compete with it.
    job->drop();
    return std::nullopt;
  }
  return serve(job, destination, options.path_to_replace, progress);
}

std::optional<bool> ContentStaging::serve_copy(const fs::path& source, const fs::path& destination,
                                               const archive::CopyOptions& options,
                                               const archive::Progress& progress) {
  const auto job = take(source, true);
  if (!job) return std::nullopt;
  if (options.bp_folder_name || options.rp_folder_name) {
    job->drop();
    return std::nullopt;
  }
  return serve(job, destination, options.path_to_replace, progress);
}

std::optional<bool> ContentStaging::serve(const std::shared_ptr<Job>& job,
                                          const fs::path& destination,
                                          const std::optional<std::string>& prefix,
                                          const archive::Progress& progress) {
  {
    std::unique_lock lock(job->mutex);
    if (progress) {
      job->sink = progress;
      // A request that arrives late shows the progress so far at once; a zero total means nothing
      // was reported yet.
      if (job->total != 0) progress(job->done, job->total);
    }
    // Waiting releases the mutex, which `report` and `finish` need.
    job->ended.wait(lock, [&] { return job->state != Job::State::kRunning; });
    job->sink = nullptr;
    // A failed job's tree is gone already.
    if (job->state != Job::State::kDone) return std::nullopt;
  }
  const auto not_served = [&](const char* why) -> std::optional<bool> {
    archive::log_message(archive::LogLevel::kWarn,
                         "The staged copy of " + job->source.string() + " is not used: " + why);
    remove_tree(job->tree);
    return std::nullopt;
  };

  // From here the job's fields are read without its lock: they were written before `finish` set
  // the state under it.
  std::vector<std::string_view> names;
  if (job->folder) {
    const auto now = archive::walk_copy_source(job->source);
    if (!now || *now != job->walked) return not_served("the folder changed");
    for (const auto& entry : job->walked) names.push_back(entry.relative);
  } else {
    if (io::file_stamp(job->source) != job->stamp) return not_served("the archive changed");
    // Names missing from the listing cannot be checked against the prefix.
    if (job->listing->unreadable != 0) return not_served("some entries could not be listed");
    for (const auto& entry : job->listing->entries) {
      if (!archive::is_archive_litter(entry.name)) names.push_back(entry.name);
    }
  }
  const auto folder = staged_folder_serving(names, prefix);
  if (!folder) return not_served("the prefix moves some names and leaves others");

  const bool whole = folder->empty();
  const fs::path from = whole ? job->tree : job->tree / *folder;
  std::error_code ec;
  // The folder can be missing although the names passed, when all those below it are refused both
  // with and without the prefix.
  if (!fs::is_directory(from, ec)) return not_served("nothing lies below the prefix");
  fs::create_directories(destination.parent_path(), ec);
  // An empty destination folder is replaced, a filled one makes the call fail, so staged content
  // is never merged with other files. A parent that could not be created ends here too.
  if (::rename(from.c_str(), destination.c_str()) != 0) {
    return not_served("the destination holds files, or lies on another file system");
  }
  // After "packs/a" moved away, the tree still holds "packs"; a tree moved whole leaves nothing
  // behind.
  if (!whole) remove_tree(job->tree);
  return true;
}

// Belongs before any request: a job that a request has taken is no longer `current_`, so its tree
// would be removed as well.
void ContentStaging::sweep() {
  std::vector<fs::path> left;
  {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // A missing root sets `ec`, and the loop does not run.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      if (!current_ || it->path() != current_->tree) left.push_back(it->path());
    }
  }
  for (const auto& tree : left) remove_tree(tree);
}

ContentStaging* content_staging() {
  // Never destroyed: a job may still run on a worker thread while the process exits.
  static ContentStaging* const staging = []() -> ContentStaging* {
    // Evaluated on the first call only, and a null result is kept for the whole run, so the data
    // folder must be set before that.
    const auto dir = data_folder();
    return dir ? new ContentStaging(*dir / "staging") : nullptr;
  }();
  return staging;
}

}  // namespace stowmark::commands
