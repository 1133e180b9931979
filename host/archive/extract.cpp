// Archive extraction (`decompress_zip_file`, `decompress_addon_zip_file`), of ZIP archives and
// of RAR and 7z archives (those on one thread: their entries are read in sequence).
//
// One pass over the headers plans every entry (litter, renaming, safety) and sums the
// declared sizes, which must fit the free space (an import's listing of the archive, when the
// caller holds it, stands for that pass); the folders are then created in entry order
// on the calling thread, and the files are written by a few threads, each with its own reader
// on the archive. The threads take the streamed entries first, in archive order, then the
// entries read whole folder by folder (folder_spread.h). Of several entries that land on the
// same file, only the last is written: the result a sequential extraction would leave.
//
// A ZIP archive is listed first (entries.h), which pairs each entry with its directory record.
// A paired stored or DEFLATE entry of at most kRawLimit bytes is then read straight from where
// its data lies and inflated whole by libdeflate, checked against the directory's size and
// CRC-32; this takes about half the time of libarchive's streaming inflate, and no writer walks
// the headers. Every other entry (other methods, encryption, larger entries, archives whose
// pairing failed, RAR and 7z) is streamed through libarchive as before.
//
// With `keep_unchanged`, a file that already holds an entry's size and CRC-32 (the ZIP
// directory's own check of an entry's content) is read to compare, not written: reading and
// checksumming a file costs a fraction of inflating and writing it. The CRC-32s come from a
// paired listing of the archive: the caller's, or one made for the extraction.
#include "archive/extract.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "archive/entries.h"
#include "archive/folder_spread.h"
#include "archive/names.h"
#include "archive/report.h"
#include "archive/zip_reader.h"
#include "io/unique_fd.h"
#include "io/write_all.h"
#include "runtime/worker_count.h"

namespace stowmark::archive {

namespace {

namespace fs = std::filesystem;

struct Planned {
  size_t index = 0;
  fs::path out;
  bool folder = false;
  uint64_t size = 0;        // as declared in the archive's directory
  bool size_known = false;  // false: the directory gave no size, so none is enforced
  bool parent_ok = true;
  std::optional<uint32_t> crc;  // as declared in the ZIP directory, for keep_unchanged
  // The entry's directory record and where its data starts, when it is read whole (raw_entry).
  const RawZipRecord* raw = nullptr;
  uint64_t data_offset = 0;
};

// The largest entry read and inflated whole; larger ones are streamed, so that a writer never
// holds more than about twice this.
constexpr uint64_t kRawLimit = uint64_t{16} << 20;

// The record of a listed file entry that can be read whole within kRawLimit and declares the
// size the plan enforces.
const RawZipRecord* raw_entry(const ArchiveEntry& entry) {
  if (entry.folder || entry.symlink || !WholeEntryReader::can_read(entry, kRawLimit)) {
    return nullptr;
  }
  if (entry.size < 0 || static_cast<uint64_t>(entry.size) != entry.raw->size) return nullptr;
  return &*entry.raw;
}

// Large entries report progress as they go, not only once written.
constexpr uint64_t kProgressStep = uint64_t{1} << 20;

using io::write_all;

// Whether `path` is a regular file (not a link to one) of `size` bytes whose CRC-32 is `crc`.
// `buffer` is the caller's, reused from file to file.
bool holds_already(const std::string& path, uint64_t size, uint32_t crc,
                   std::vector<uint8_t>& buffer) {
  // O_NONBLOCK: a FIFO at the path must not stall the extraction (it is then no regular file).
  io::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) != size) {
    return false;
  }
  buffer.resize(size_t{1} << 20);
  uint32_t sum = 0;
  uint64_t seen = 0;
  while (seen < size) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    sum = libdeflate_crc32(sum, buffer.data(), static_cast<size_t>(got));
    seen += static_cast<uint64_t>(got);
  }
  return seen == size && sum == crc;
}

// Failures that say the disk (or the user's quota, or the file-size limit) is full: no later
// entry would fare better, so the extraction stops.
bool is_out_of_space(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

bool is_folder(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates folders level by level, noting each one it made, so that a stopped extraction can
// remove exactly those.
class FolderMaker {
 public:
  // Creates `folder` with its missing parents; 0, or the errno of the level that failed.
  int make(const fs::path& folder) {
    const std::string key = folder.string();
    if (ready_.count(key) != 0) return 0;
    std::vector<fs::path> missing;  // deepest first
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
      struct stat st {};
      if (::stat(at.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        break;
      }
      if (errno != ENOENT) return errno;
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
      if (::mkdir(level->c_str(), 0777) == 0) {
        created_.push_back(*level);
      } else if (errno != EEXIST || !is_folder(*level)) {  // made meanwhile by someone else: fine
        return errno;
      }
    }
    ready_.insert(key);
    return 0;
  }

  // Shallowest first, in the order they were made.
  const std::vector<fs::path>& created() const { return created_; }

 private:
  std::unordered_set<std::string> ready_;
  std::vector<fs::path> created_;
};

// Bytes free at `target`, asked at its nearest existing folder.
std::optional<uint64_t> free_space_at(const fs::path& target, const ExtractSettings& settings) {
  fs::path folder = target;
  while (!folder.empty() && !is_folder(folder) && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  if (folder.empty()) folder = ".";
  if (settings.free_space) return settings.free_space(folder);
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

class FileWriters {
 public:
  FileWriters(const fs::path& archive_path, const std::vector<const Planned*>& files,
              const ExtractSettings& settings, uint64_t total)
      : archive_path_(archive_path),
        files_(files),
        settings_(settings),
        total_(total),
        created_(files.size(), 0),
        spread_(FolderSpread::by_parent(sort_out(files))) {}

  // True when every file was written.
  bool run(size_t threads) {
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back([this] { work(); });
    work();
    for (auto& helper : helpers) helper.join();
    return !failed_.load();
  }

  // True when a write found the disk full; the writers then stopped.
  bool out_of_space() const { return out_of_space_.load(); }

  // The files this run created (not the ones it overwrote); call after run().
  std::vector<fs::path> created_files() const {
    std::vector<fs::path> created;
    for (size_t k = 0; k < files_.size(); ++k) {
      if (created_[k]) created.push_back(files_[k]->out);
    }
    return created;
  }

 private:
  // Splits the files into those streamed (in archive order) and those read whole, which are
  // spread over the threads by folder; returns the paths of the latter.
  std::vector<const fs::path*> sort_out(const std::vector<const Planned*>& files) {
    std::vector<const fs::path*> paths;
    for (size_t k = 0; k < files.size(); ++k) {
      if (!files[k]->raw) {
        streamed_.push_back(k);
        continue;
      }
      whole_.push_back(k);
      paths.push_back(&files[k]->out);
    }
    return paths;
  }

  // The next file to write: the streamed ones first (the large entries among them), in archive
  // order, so that each thread's reader only moves forward; then those read whole, folder by
  // folder.
  std::optional<size_t> claim(FolderSpread::Cursor& cursor) {
    const size_t s = next_streamed_.fetch_add(1);
    if (s < streamed_.size()) return streamed_[s];
    const auto w = spread_.next(cursor);
    if (!w) return std::nullopt;
    return whole_[*w];
  }

  void work() {
    std::string error;
    std::unique_ptr<ZipReader> reader;  // opened for the first entry that is streamed
    std::optional<WholeEntryReader> whole;
    ZipEntryInfo info;
    bool positioned = false;
    std::vector<uint8_t> buffer;  // for comparing files already in place
    FolderSpread::Cursor cursor;
    while (!out_of_space_.load()) {
      if (settings_.cancel && settings_.cancel->load()) {
        failed_ = true;
        return;
      }
      const auto claimed = claim(cursor);
      if (!claimed) return;
      const size_t k = *claimed;
      const Planned& file = *files_[k];
      if (file.crc && file.size_known &&
          holds_already(file.out.string(), file.size, *file.crc, buffer)) {
        report_progress(file.size);
        continue;
      }
      if (file.raw) {
        if (!whole) whole.emplace(archive_path_);
        if (!extract_whole(*whole, file, created_[k])) failed_ = true;
        continue;
      }
      if (!reader) {
        reader = ZipReader::open_file(archive_path_.string(), error);
        if (!reader) {
          print_err("Error opening archive " + archive_path_.string() + ": " + error);
          failed_ = true;
          return;
        }
      }
      // Streamed claims come in archive order, so this reader only ever moves forward.
      while (!positioned || info.index < file.index) {
        const ZipReader::Next step = reader->next(info);
        if (step == ZipReader::Next::kEnd || step == ZipReader::Next::kFatal) {
          print_err("Error reading archive " + archive_path_.string() + ": " +
                    reader->error_text());
          failed_ = true;
          return;
        }
        positioned = true;
      }
      if (!extract_file(*reader, file, created_[k])) failed_ = true;
    }
  }

  // Writes an entry read whole (WholeEntryReader): created first, as a streamed entry is, so
  // that a failure leaves what the streaming path leaves.
  bool extract_whole(WholeEntryReader& whole, const Planned& file, char& created) {
    const int fd = open_target(file, created);
    if (fd < 0) return false;
    const std::string out = file.out.string();
    // Another writer found the disk full: a file this run created is abandoned (it is removed
    // afterwards); one it is overwriting is finished.
    if (created && out_of_space_.load()) {
      ::close(fd);
      return false;
    }
    std::string reason;
    const auto bytes = whole.read(*file.raw, file.data_offset, reason);
    int write_errno = 0;
    if (bytes && !write_all(fd, bytes->data(), bytes->size())) write_errno = errno;
    if (::close(fd) != 0 && bytes && write_errno == 0) write_errno = errno;
    if (!bytes || write_errno != 0) {
      if (is_out_of_space(write_errno)) out_of_space_ = true;
      print_err("Error copying file " + out + ": " +
                (write_errno != 0 ? std::strerror(write_errno) : reason));
      return false;
    }
    report_progress(file.size);
    return true;
  }

  // The file an entry lands on, opened for writing (create), or -1 with the failure reported
  // (or reported already, when its parent could not be made).
  int open_target(const Planned& file, char& created) {
    if (!file.parent_ok) return -1;
    const int fd = create(file.out.string(), created);
    if (fd < 0) {
      if (is_out_of_space(errno)) out_of_space_ = true;
      print_err("Error creating file " + file.out.string() + ": " + std::strerror(errno));
    }
    return fd;
  }

  // Creates the file, noting whether it is new (an existing one is overwritten, never
  // counted as ours); the descriptor, or -1 with errno set.
  static int create(const std::string& out, char& created) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = 1;
    } else if (errno == EEXIST) {
      fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    return fd;
  }

  bool extract_file(ZipReader& reader, const Planned& file, char& created) {
    const int fd = open_target(file, created);
    if (fd < 0) return false;
    const std::string out = file.out.string();
    int write_errno = 0;
    bool overran = false, stopped = false;
    std::string error;
    uint64_t reported = 0, written = 0;
    bool ok = reader.read_data(
        [&](const void* data, size_t size) {
          // Another writer found the disk full: a file this run created is abandoned (it is
          // removed afterwards), but one it is overwriting is finished, so it never stays
          // cut short with neither its old nor its new content.
          if (created && out_of_space_.load()) {
            stopped = true;
            return false;
          }
          if (file.size_known && size > file.size - written) {
            overran = true;
            return false;
          }
          if (!write_all(fd, data, size)) {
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
    if (::close(fd) != 0 && ok) {
      write_errno = errno;
      ok = false;
    }
    if (!ok) {
      if (is_out_of_space(write_errno)) out_of_space_ = true;
      if (stopped) return false;  // not this entry's failure
      const std::string reason = overran            ? "more data than the archive declares"
                                 : write_errno != 0 ? std::strerror(write_errno)
                                                    : error;
      print_err("Error copying file " + out + ": " + reason);
      return false;
    }
    if (file.size > reported) report_progress(file.size - reported);
    return true;
  }

  void report_progress(uint64_t bytes) {
    if (!settings_.progress) return;
    std::lock_guard lock(progress_mutex_);
    done_ += bytes;
    settings_.progress(std::min(done_, total_), total_);
  }

  const fs::path& archive_path_;
  const std::vector<const Planned*>& files_;
  const ExtractSettings& settings_;
  const uint64_t total_;
  std::vector<char> created_;     // per file; each slot is touched by the one thread that claims it
  std::vector<size_t> streamed_;  // the files streamed through libarchive, in archive order
  std::vector<size_t> whole_;     // the files read whole
  std::atomic<size_t> next_streamed_{0};
  FolderSpread spread_;  // over whole_
  std::atomic<bool> failed_{false};
  std::atomic<bool> out_of_space_{false};
  std::mutex progress_mutex_;
  uint64_t done_ = 0;
};

// Removes what a stopped extraction created: its files, then its folders deepest first.
// rmdir leaves a folder that is not empty, so nothing that was there before can go with it.
void remove_created(const std::vector<fs::path>& files, const std::vector<fs::path>& folders) {
  for (const auto& file : files) ::unlink(file.c_str());
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) ::rmdir(folder->c_str());
}

}  // namespace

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
  if (!is_safe_relative_name(plan.relative)) plan.fate = EntryPlan::Fate::kUnsafe;
  return plan;
}

bool extract_archive(const fs::path& file_path, const fs::path& target,
                     const ExtractOptions& options, const ExtractSettings& settings) {
  const std::string archive_name = file_path.string();
  // A listing stands for a walk of the headers (ZIP, every header read), and its pairing gives
  // the CRC-32s keep_unchanged needs and the records that let entries be read whole. Without
  // the caller's, a ZIP is listed here.
  std::shared_ptr<const ArchiveListing> listed = settings.listing;
  if (!listed && ZipReader::format_of_file(archive_name) == ZipReader::Format::kZip) {
    if (auto own = list_archive(file_path); own.ok()) {
      listed = std::make_shared<const ArchiveListing>(std::move(own).value());
    }
  }
  const ArchiveListing* listing = listed.get();
  if (listing && (listing->format != ZipReader::Format::kZip || listing->unreadable != 0)) {
    listing = nullptr;
  }
  std::unique_ptr<ZipReader> reader;
  if (!listing) {
    std::string error;
    reader = ZipReader::open_file(archive_name, error);
    if (!reader) {
      print_err("Error opening archive " + archive_name + ": " + error);
      return false;
    }
  }

  // RAR and 7z entries can only be reached in sequence: one writer reads them all.
  const bool sequential = !listing && reader->format() != ZipReader::Format::kZip;
  bool ok = true;
  std::vector<Planned> plan;
  // One entry's header, in the reader's order: planned, or reported and left out. `listed` is
  // the entry of a listing, whose directory record gives the CRC-32 keep_unchanged compares and
  // the place of its data.
  auto consider = [&](size_t index, const std::string& name, bool folder, bool symlink,
                      int64_t size, const ArchiveEntry* listed) {
    const EntryPlan entry = plan_entry(name, options);
    if (entry.fate == EntryPlan::Fate::kLitter) return;
    if (entry.fate == EntryPlan::Fate::kUnsafe) {
      print_err("Skipping entry with an unsafe name: " + name);
      return;
    }
    if (!folder && entry.relative.empty()) {
      print_err("Skipping file entry whose name is empty once rewritten: " + name);
      return;
    }
    if (symlink) {
      print_err("Skipping symbolic link entry: " + name);
      return;
    }
    Planned planned;
    planned.index = index;
    planned.out = entry.relative.empty() ? target : target / entry.relative;
    if (planned.out.filename().empty()) planned.out = planned.out.parent_path();  // "dir/"
    planned.folder = folder;
    planned.size = size > 0 ? static_cast<uint64_t>(size) : 0;
    planned.size_known = size >= 0;
    // An encrypted entry cannot be extracted at all: no file in place stands for it.
    if (options.keep_unchanged && !folder && listed != nullptr && listed->raw &&
        !listed->raw->encrypted()) {
      planned.crc = listed->raw->crc32;
    }
    if (listed != nullptr && (planned.raw = raw_entry(*listed)) != nullptr) {
      planned.data_offset = listed->data_offset;
    }
    plan.push_back(std::move(planned));
  };

  if (listing) {
    // In the reader's order, as a walk would give them; a paired entry carries its CRC-32.
    std::vector<const ArchiveEntry*> entries;
    entries.reserve(listing->entries.size());
    for (const ArchiveEntry& entry : listing->entries) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->reader_index < b->reader_index; });
    for (const ArchiveEntry* entry : entries) {
      consider(entry->reader_index, entry->name, entry->folder, entry->symlink, entry->size, entry);
    }
  } else {
    ZipEntryInfo info;
    while (true) {
      const ZipReader::Next step = reader->next(info);
      if (step == ZipReader::Next::kEnd) break;
      if (step == ZipReader::Next::kFatal) {
        print_err("Error reading archive " + archive_name + ": " + reader->error_text());
        return false;
      }
      if (step == ZipReader::Next::kUnreadable) {
        print_err("Error reading entry " + std::to_string(info.index) + " of " + archive_name +
                  ": " + reader->error_text());
        ok = false;
        continue;
      }
      consider(info.index, info.name, info.folder, info.symlink, info.size, nullptr);
    }
  }
  reader.reset();

  // Files: the last entry for each output path.
  std::vector<std::string> keys(plan.size());
  std::unordered_map<std::string, size_t> last_for_path;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].folder) continue;
    keys[i] = plan[i].out.lexically_normal().string();
    last_for_path[keys[i]] = i;
  }
  std::vector<const Planned*> files;
  uint64_t total = 0;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].folder || last_for_path[keys[i]] != i) continue;
    files.push_back(&plan[i]);
    total = plan[i].size > UINT64_MAX - total ? UINT64_MAX : total + plan[i].size;
  }

  // Room for all of it, before anything is written.
  if (const auto free = free_space_at(target, settings); free && total > *free) {
    print_err("Not enough free space to extract " + archive_name + " into " + target.string() +
              ": its files take " + std::to_string(total) + " bytes, " + std::to_string(*free) +
              " are free");
    return false;
  }

  // Folders, and the parents of files, in entry order.
  FolderMaker folders;
  bool out_of_space = false;
  for (Planned& entry : plan) {
    const fs::path folder = entry.folder ? entry.out : entry.out.parent_path();
    const int err = folders.make(folder);
    if (err == 0) continue;
    if (entry.folder) {
      print_err("Error creating directory " + folder.string() + ": " + std::strerror(err));
      ok = false;
    } else {
      print_err("Error creating parent directory " + folder.string() + ": " + std::strerror(err));
      entry.parent_ok = false;
    }
    if (is_out_of_space(err)) {
      out_of_space = true;
      break;
    }
  }

  std::vector<fs::path> created_files;
  if (!out_of_space && !files.empty()) {
    const size_t threads =
        sequential ? 1 : runtime::file_worker_count(settings.threads, files.size(), total);
    FileWriters writers(file_path, files, settings, total);
    if (!writers.run(threads)) ok = false;
    out_of_space = writers.out_of_space();
    created_files = writers.created_files();
  }
  if (out_of_space) {
    print_err("Extraction of " + archive_name +
              " stopped: the disk is full; removing what it wrote");
    remove_created(created_files, folders.created());
    return false;  // the archive stays: it is all that is left of its content
  }

  if (options.delete_file && ::unlink(archive_name.c_str()) != 0) {
    print_err("Error deleting file " + archive_name + ": " + std::strerror(errno));
  }
  return ok;
}

bool decompress_zip(const std::filesystem::path& file_path, const std::filesystem::path& target,
                    const ExtractOptions& options) {
  return archive::extract_archive(file_path, target, options, archive::ExtractSettings{});
}

}  // namespace stowmark::archive
