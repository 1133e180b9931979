// Archive extraction (`decompress_zip_file`, `decompress_addon_zip_file`).
//
// One pass over the headers plans every entry (litter, renaming, safety); the folders are
// then created in entry order on the calling thread, and the files are written by a few
// threads, each with its own reader on the archive, taking entries in archive order. Of
// several entries that land on the same file, only the last is written: the result a
// sequential extraction would leave.
#include "io/write_all.h"
#include "commands/archive/extract.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "commands/archive/names.h"
#include "commands/archive/report.h"
#include "commands/archive/zip_reader.h"

namespace stowmark::commands {
namespace archive {

namespace {

namespace fs = std::filesystem;

// One entry to extract, as settled by the first pass. `index` is its position in the archive, by
// which a writer's own reader finds it again.
struct Planned {
  size_t index = 0;
  fs::path out;
  bool folder = false;
  uint64_t size = 0;
  bool parent_ok = true;
};

// Extra threads pay off only with some work to share.
constexpr size_t kMinFilesForThreads = 8;
// 4 MiB of content, as given by the entry headers.
constexpr uint64_t kMinBytesForThreads = uint64_t{4} << 20;
// Large entries report progress as they go, not only once written.
constexpr uint64_t kProgressStep = uint64_t{1} << 20;

using io::write_all;

// Remembers the folders it has made, so an archive with many files in one folder asks the file
// system once. Failures are not remembered and are tried again for the next entry. It has no lock
// and belongs to one thread.
class FolderMaker {
 public:
  // Creates `folder` with its missing parents; the error text when that fails.
  std::optional<std::string> make(const fs::path& folder) {
    const std::string key = folder.string();
    if (made_.count(key) != 0) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    made_.insert(key);
    return std::nullopt;
  }

 private:
  std::unordered_set<std::string> made_;
};

// Writes the chosen files with threads that share one claim counter. run() starts one helper fewer
// than `threads`, because the calling thread works too, and joins them all before it returns. The
// archive path, file list and settings are held by reference and must outlive the object.
class FileWriters {
 public:
  FileWriters(const fs::path& archive_path, const std::vector<const Planned*>& files,
              const ExtractSettings& settings, uint64_t total)
      : archive_path_(archive_path), files_(files), settings_(settings), total_(total) {}

  // True when every file was written.
  bool run(size_t threads) {
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back([this] { work(); });
    work();
    for (auto& helper : helpers) helper.join();
    return !failed_.load();
  }

 private:
  void work() {
    std::string error;
    auto reader = ZipReader::open_file(archive_path_.string(), error);
    if (!reader) {
      print_err("Error opening archive " + archive_path_.string() + ": " + error);
      failed_ = true;
      return;
    }
    ZipEntryInfo info;
    // info.index starts at 0, which is also a possible entry index, so this flag forces a first
    // next() even when the first claim is entry 0.
    bool positioned = false;
    while (true) {
      // Each call hands out a different k, so no two threads take the same file. A thread that
      // gives up leaves the unclaimed files to the others.
      const size_t k = next_.fetch_add(1);
      if (k >= files_.size()) return;
      const Planned& file = *files_[k];
      // Claims come in archive order, so this reader only ever moves forward.
      while (!positioned || info.index < file.index) {
        // Steps over entries this thread has not claimed. With claims on entries 2 and 5, it
        // advances to 2, reads its data, then goes on to 5. Unreadable entries do not stop it, as
        // the planning pass has already reported them.
        const ZipReader::Next step = reader->next(info);
        if (step == ZipReader::Next::kEnd || step == ZipReader::Next::kFatal) {
          print_err("Error reading archive " + archive_path_.string() + ": " +
                    reader->error_text());
          failed_ = true;
          return;
        }
        positioned = true;
      }
      if (!extract_file(*reader, file)) failed_ = true;
    }
  }

  bool extract_file(ZipReader& reader, const Planned& file) {
    if (!file.parent_ok) return false;  // reported when the parent could not be made
    const std::string out = file.out.string();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      print_err("Error creating file " + out + ": " + std::strerror(errno));
      return false;
    }
    int write_errno = 0;
    std::string error;
    uint64_t reported = 0, written = 0;
    bool ok = reader.read_data(
        [&](const void* data, size_t size) {
          if (!write_all(fd, data, size)) {
            // Saved at once because later calls may change errno. It stays 0 when the reader is
            // what failed, and the message below then uses the reader's text.
            write_errno = errno;
            return false;
          }
          written += size;
          if (written - reported >= kProgressStep) {
            report_progress(written - reported);
            reported = written;
          }
          return true;
        },
        error);
    // The descriptor is closed after a failure too. close() can report a delayed write error,
    // which counts only when nothing failed earlier, so the first cause is the one printed.
    if (::close(fd) != 0 && ok) {
      write_errno = errno;
      ok = false;
    }
    if (!ok) {
      const std::string reason = write_errno != 0 ? std::strerror(write_errno) : error;
      print_err("Error copying file " + out + ": " + reason);
      return false;
    }
    // Reports what the steps left over: a 2.5 MiB entry read in 64 KiB blocks has reported 1 MiB
    // twice, so 0.5 MiB is added here.
    if (file.size > reported) report_progress(file.size - reported);
    return true;
  }

  // The lock covers the callback as well as the count, so calls from different threads do not
  // overlap and the value passed on never falls.
  void report_progress(uint64_t bytes) {
    if (!settings_.progress) return;
    std::lock_guard lock(progress_mutex_);
    done_ += bytes;
    // The total comes from header sizes, where an unknown size counts as 0, so more bytes may be
    // written than it holds. The cap keeps the bar from passing its end.
    settings_.progress(std::min(done_, total_), total_);
  }

  const fs::path& archive_path_;
  const std::vector<const Planned*>& files_;
  const ExtractSettings& settings_;
  const uint64_t total_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex progress_mutex_;
  uint64_t done_ = 0;
};

}  // namespace

// Litter is judged by the name as stored in the archive, and `relative` then stays empty.
EntryPlan plan_entry(const std::string& entry_name, const ExtractOptions& options) {
  EntryPlan plan;
  if (is_archive_litter(entry_name)) {
    plan.fate = EntryPlan::Fate::kLitter;
    return plan;
  }
  plan.relative = options.addon
                      ? rewrite_entry_name(entry_name, RewriteRules{options.path_to_replace,
                                                                    options.bp_folder_name,
                                                                    options.rp_folder_name})
                      : strip_prefix_once(entry_name, options.path_to_replace);
  // Checked after the rewriting, because the rewritten name is the one joined to the target
  // folder.
  if (!is_safe_relative_name(plan.relative)) plan.fate = EntryPlan::Fate::kUnsafe;
  return plan;
}

// A fatal read error in the planning pass returns before anything is created. Later failures, and
// single unreadable entries, make the result false while the rest is still extracted. Entries
// skipped for their name or as symbolic links leave the result as it is.
bool extract_archive(const fs::path& file_path, const fs::path& target,
                     const ExtractOptions& options, const ExtractSettings& settings) {
  const std::string archive_name = file_path.string();
  std::string error;
  auto reader = ZipReader::open_file(archive_name, error);
  if (!reader) {
    print_err("Error opening archive " + archive_name + ": " + error);
    return false;
  }

  bool ok = true;
  std::vector<Planned> plan;
  ZipEntryInfo info;
  while (true) {
    const ZipReader::Next step = reader->next(info);
    if (step == ZipReader::Next::kEnd) break;
    if (step == ZipReader::Next::kFatal) {
      print_err("Error reading archive " + archive_name + ": " + reader->error_text());
      return false;
    }
    if (step == ZipReader::Next::kUnreadable) {
      print_err("Error reading entry " + std::to_string(info.index) + " of " + archive_name + ": " +
                reader->error_text());
      ok = false;
      continue;
    }
    const EntryPlan entry = plan_entry(info.name, options);
    if (entry.fate == EntryPlan::Fate::kLitter) continue;
    if (entry.fate == EntryPlan::Fate::kUnsafe) {
      print_err("Skipping entry with an unsafe name: " + info.name);
      continue;
    }
    // A folder entry may end up with an empty name and then stands for the target itself, but a
    // file needs a name.
    if (!info.folder && entry.relative.empty()) {
      print_err("Skipping file entry whose name is empty once rewritten: " + info.name);
      continue;
    }
    if (info.symlink) {
      print_err("Skipping symbolic link entry: " + info.name);
      continue;
    }
    Planned planned;
    planned.index = info.index;
    // Joining an empty name would only add a trailing slash to the target.
    planned.out = entry.relative.empty() ? target : target / entry.relative;
    if (planned.out.filename().empty()) planned.out = planned.out.parent_path();  // "dir/"
    planned.folder = info.folder;
    // Serves the progress total and the choice of threads; it does not limit how much is read.
    planned.size = info.size > 0 ? static_cast<uint64_t>(info.size) : 0;
    plan.push_back(std::move(planned));
  }
  reader.reset();

  // Folders, and the parents of files, in entry order.
  FolderMaker folders;
  // Finished before the writers start, so they never create folders and FolderMaker is used by one
  // thread.
  for (Planned& entry : plan) {
    if (entry.folder) {
      if (auto failure = folders.make(entry.out)) {
        print_err("Error creating directory " + entry.out.string() + ": " + *failure);
        ok = false;
      }
    } else if (auto failure = folders.make(entry.out.parent_path())) {
      print_err("Error creating parent directory " + entry.out.parent_path().string() + ": " +
                *failure);
      // `ok` is not touched here: extract_file() sees this flag and makes run() return false.
      entry.parent_ok = false;
    }
  }

  // Files: the last entry for each output path.
  std::vector<std::string> keys(plan.size());
  std::unordered_map<std::string, size_t> last_for_path;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].folder) continue;
    // Normalised so that "a/./b.txt" and "a/b.txt" share a key; otherwise two threads could write
    // one file at the same time.
    keys[i] = plan[i].out.lexically_normal().string();
    // A later entry replaces an earlier one: for a.txt, b.txt, a.txt the map ends with a.txt at 2
    // and b.txt at 1, so entries 1 and 2 are written.
    last_for_path[keys[i]] = i;
  }
  std::vector<const Planned*> files;
  uint64_t total = 0;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].folder || last_for_path[keys[i]] != i) continue;
    // Points into `plan`, which must not grow until the writers are done.
    files.push_back(&plan[i]);
    total += plan[i].size;
  }
  if (!files.empty()) {
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
    size_t threads = settings.threads != 0 ? settings.threads
                                           : std::max(1u, std::thread::hardware_concurrency());
    // Both limits must be missed to fall back to one thread: 5 files of 1 MiB in total use one,
    // while 3 files of 10 MiB in total on 8 processors keep 8, cut to 3 below.
    if (files.size() < kMinFilesForThreads && total < kMinBytesForThreads) threads = 1;
    threads = std::min(threads, files.size());
    FileWriters writers(file_path, files, settings, total);
    if (!writers.run(threads)) ok = false;
  }

  // Comes after the writers have been joined, since each of them opens the archive by its path.
  if (options.delete_file && ::unlink(archive_name.c_str()) != 0) {
    print_err("Error deleting file " + archive_name + ": " + std::strerror(errno));
  }
  return ok;
}

}  // namespace archive

bool decompress_zip(const std::filesystem::path& file_path, const std::filesystem::path& target,
                    const ExtractOptions& options) {
  return archive::extract_archive(file_path, target, options, archive::ExtractSettings{});
}

}  // namespace stowmark::commands
