// The folder copy (`copy_folder_command`).
//
// The source tree is listed first (depth first, in the order the file system returns
// entries), leaving out litter and development leftovers by each entry's own name. Each
// entry's path relative to the source is then rewritten as extraction rewrites entry names.
// Folders are created in order on the calling thread; files are copied by a few threads with
// copy_file_range, folder by folder (folder_spread.h), and the first failure stops the copy.
#include "archive/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "archive/folder_spread.h"
#include "archive/names.h"
#include "archive/report.h"
#include "archive/walk.h"
#include "io/paths.h"
#include "runtime/worker_count.h"

namespace stowmark::archive {

namespace {

namespace fs = std::filesystem;

// The user-space fallback moves 1 MiB at a time (1 << 20 = 1,048,576 bytes).
constexpr size_t kFallbackBuffer = size_t{1} << 20;

using Item = WalkEntry;

std::string walk_error_text(const WalkError& failure) {
  const char* what = failure.failure == WalkFailure::kListFolder   ? "cannot list "
                     : failure.failure == WalkFailure::kFollowLink ? "cannot open "
                                                                   : "cannot read ";
  return what + failure.path + ": " + std::strerror(failure.error);
}

// Litter and development leftovers are left out by each entry's own name.
WalkPolicy copy_policy() {
  WalkPolicy policy;
  policy.leave_out = [](std::string_view name, bool folder, const struct stat&) {
    return is_copy_excluded(name, folder);
  };
  policy.vanished_folders_ok = true;
  return policy;
}

// Copies from the current position of `from` to the current position of `to` until the input ends.
// Both ways of copying advance the descriptors' own offsets, so the switch from one to the other
// can happen in mid-file without repeating or losing bytes. On false, `error` holds only the
// system's reason; copy_one adds the paths.
bool copy_bytes(int from, int to, std::vector<char>& buffer, std::string& error) {
  bool kernel_copy = true;
  while (true) {
    if (kernel_copy) {
      // The null offsets make the kernel use and advance the descriptors' positions. A call may
      // copy less than the 1 GiB asked for, so only a return of 0 ends the copy.
      const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      // These codes mean that this pair of files or this kernel does not support the call, so
      // plain reads and writes are tried. Anything else, such as ENOSPC, is a real failure.
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
          errno != EPERM) {
        error = std::strerror(errno);
        return false;
      }
      kernel_copy = false;  // not offered here: copy through user space from where we are
    }
    // Allocated at the first fallback and then reused for the worker's later files; a worker that
    // never falls back allocates nothing.
    if (buffer.empty()) buffer.resize(kFallbackBuffer);
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    const char* data = buffer.data();
    size_t left = static_cast<size_t>(n);
    // write may take only part of the data: with 1000 bytes left and 400 written, the next round
    // starts 400 bytes further on with 600 left.
    while (left > 0) {
      const ssize_t w = ::write(to, data, left);
      if (w < 0) {
        if (errno == EINTR) continue;
        error = std::strerror(errno);
        return false;
      }
      data += w;
      left -= static_cast<size_t>(w);
    }
  }
}

struct FileJob {
  // Points into the walk's list, which must stay alive and unchanged until the copy ends.
  const Item* item;
  fs::path destination;
  std::string key;  // the destination in lexically normal form, to find duplicates
};

// Shares one list of jobs among several threads. It keeps references to the jobs and settings, so
// both must outlive it. The failure state is not reset, so an object serves a single run.
class FileCopiers {
 public:
  FileCopiers(const std::vector<FileJob>& jobs, const CopySettings& settings, uint64_t total)
      : jobs_(jobs), settings_(settings), total_(total), spread_(by_destination(jobs)) {}

  // Nothing on success, else the error that stopped the copy.
  std::optional<std::string> run(size_t threads) {
    std::vector<std::thread> helpers;
    // The calling thread is a worker too, so 4 threads means 3 helpers, and 0 or 1 means none.
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back([this] { work(); });
    work();
    for (auto& helper : helpers) helper.join();
    return failed_ ? std::optional<std::string>(error_) : std::nullopt;
  }

 private:
  static FolderSpread by_destination(const std::vector<FileJob>& jobs) {
    std::vector<const fs::path*> destinations;
    destinations.reserve(jobs.size());
    for (const FileJob& job : jobs) destinations.push_back(&job.destination);
    return FolderSpread::by_parent(destinations);
  }

  // One worker's loop, with its own buffer and cursor. The failure flag is looked at between
  // files, so a file already being copied by another worker is finished first.
  void work() {
    std::vector<char> buffer;
    FolderSpread::Cursor cursor;
    while (!failed_.load()) {
      // Checked before a job is claimed, so a cancellation that arrives during the last file still
      // makes the copy fail, even though every file was written.
      if (settings_.cancel && settings_.cancel->load()) {
        std::lock_guard lock(mutex_);
        if (!failed_) error_ = "the copy was cancelled";
        failed_ = true;
        return;
      }
      const auto claimed = spread_.next(cursor);
      if (!claimed) return;
      const size_t k = *claimed;
      std::string error;
      if (!copy_one(jobs_[k], buffer, error)) {
        std::lock_guard lock(mutex_);
        // Only the first failure is kept; the lock makes the test and the two assignments one step
        // for workers failing together.
        if (!failed_) error_ = error;
        failed_ = true;
        return;
      }
    }
  }

  bool copy_one(const FileJob& job, std::vector<char>& buffer, std::string& error) {
    const int from = ::open(job.item->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
      error = "cannot open " + job.item->path + ": " + std::strerror(errno);
      return false;
    }
    const std::string out = job.destination.string();
    // An existing file is emptied and rewritten in place. A new one gets mode 0666 less the umask,
    // not the source's permissions.
    const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (to < 0) {
      error = "cannot create " + out + ": " + std::strerror(errno);
      ::close(from);
      return false;
    }
    std::string reason;
    bool ok = copy_bytes(from, to, buffer, reason);
    ::close(from);
    // Some file systems report a failed write only at close, so that counts as a failure too, but
    // it does not replace an earlier reason.
    if (::close(to) != 0 && ok) {
      reason = std::strerror(errno);
      ok = false;
    }
    if (!ok) {
      error = "cannot copy " + job.item->path + " to " + out + ": " + reason;
      return false;
    }
    if (settings_.progress) {
      // The lock keeps the reports one at a time and rising: files of 3 and 5 bytes give 3 of 8,
      // then 8 of 8. Other workers wait here while the callback runs.
      std::lock_guard lock(mutex_);
      done_ += job.item->size;
      settings_.progress(std::min(done_, total_), total_);
    }
    return true;
  }

  const std::vector<FileJob>& jobs_;
  const CopySettings& settings_;
  const uint64_t total_;
  FolderSpread spread_;  // over jobs_, by destination folder
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::string error_;
  uint64_t done_ = 0;
};

bool stop(const std::string& error) {
  print_err("Error copying folder: " + error);
  return false;
}

}  // namespace

bool copy_tree(const fs::path& source, const fs::path& target, const CopyOptions& options,
               const CopySettings& settings) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) {
    log_message(LogLevel::kWarn, "Source path does not exist: " + source.string());
    return false;
  }
  const fs::path real_source = io::normalize_path(source);
  if (io::is_within(io::normalize_path(target), real_source)) {
    return stop("the target " + target.string() + " lies inside the source " + source.string());
  }

  std::vector<Item> items;
  if (auto failure = walk_tree(source.string(), copy_policy(), items)) {
    return stop(walk_error_text(*failure));
  }
  // Taken before names are rewritten, so it also holds entries that are skipped below.
  if (settings.walked) *settings.walked = items;

  const RewriteRules rules{options.path_to_replace, options.bp_folder_name, options.rp_folder_name};
  std::vector<FileJob> jobs;
  std::unordered_set<std::string> made;
  auto make_folder = [&](const fs::path& folder, const char* what) {
    // Each folder is created once however many files it receives. A failure is only logged and not
    // remembered: the next entry tries again, and a file whose folder is missing stops the copy
    // when it is opened.
    if (made.count(folder.string()) != 0) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      log_message(LogLevel::kError, std::string(what) + folder.string() + ": " + ec.message());
      return;
    }
    made.insert(folder.string());
  };
  for (const Item& item : items) {
    const std::string relative = rewrite_entry_name(item.relative, rules);
    // The rewritten name is checked because that is what gets joined to the target. A file with an
    // empty name would land on the target folder itself. Skipping an entry does not make the copy
    // fail.
    if (!is_safe_relative_name(relative) || (!item.folder && relative.empty())) {
      print_err("Skipping " + item.path + ": its rewritten name " + relative + " is unsafe");
      continue;
    }
    // Folders carry a trailing "/" in their relative path; their destination does not.
    fs::path destination = relative.empty() ? target : target / relative;
    // A path ending in "/" has an empty filename: "out/a/" becomes "out/a".
    if (destination.filename().empty()) destination = destination.parent_path();
    if (item.folder) {
      make_folder(destination, "Error creating directory ");
    } else {
      make_folder(destination.parent_path(), "Error creating parent directory ");
      jobs.push_back(FileJob{&item, destination, destination.lexically_normal().string()});
    }
  }

  // Of several files that land on the same path the last one wins, as in a sequential copy.
  std::unordered_map<std::string, size_t> last_for_path;
  // For destinations a, b, a the map ends as a=2, b=1, so job 0 is dropped. This also keeps two
  // workers from writing one file at the same time.
  for (size_t i = 0; i < jobs.size(); ++i) last_for_path[jobs[i].key] = i;
  std::vector<FileJob> unique;
  uint64_t total = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (last_for_path[jobs[i].key] != i) continue;
    unique.push_back(jobs[i]);
    total += jobs[i].item->size;
  }
  // With folders only, the work is already done and progress is never called.
  if (unique.empty()) return true;

  const size_t threads = runtime::file_worker_count(settings.threads, unique.size(), total);
  FileCopiers copiers(unique, settings, total);
  if (auto failure = copiers.run(threads)) return stop(*failure);
  return true;
}

std::optional<std::vector<WalkEntry>> walk_copy_source(const fs::path& source) {
  std::vector<WalkEntry> items;
  // The reason for a failed walk is dropped here, while copy_tree prints it.
  if (walk_tree(source.string(), copy_policy(), items)) return std::nullopt;
  return items;
}

bool copy_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                 const CopyOptions& options) {
  return archive::copy_tree(source, target, options, archive::CopySettings{});
}

}  // namespace stowmark::archive
