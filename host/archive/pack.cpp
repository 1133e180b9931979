// The folder archiver (`package_pack`).
//
// The tree is listed first (depth first, in the order the file system returns entries, each
// folder entry before its content), then written by a pipeline: worker threads read and
// compress files with libdeflate, in list order and within a memory budget, while the calling
// thread writes the finished entries in list order and streams the few files too large to
// hold in memory through zlib itself. The archive goes to a temporary file beside the target
// and is renamed over it only when it is complete.
#include "archive/pack.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "archive/archive.h"
#include "archive/names.h"
#include "archive/report.h"
#include "archive/walk.h"
#include "archive/zip_writer.h"
#include "io/replace_file.h"
#include "io/unique_fd.h"
#include "runtime/worker_count.h"

namespace stowmark::archive {

namespace {

namespace fs = std::filesystem;

constexpr int kDeflateLevel = 6;
constexpr size_t kStreamChunk = size_t{1} << 20;
constexpr size_t kKeptInputBuffer = size_t{256} << 10;

std::string errno_text(int error) { return std::strerror(error); }

struct Item {
  std::string name;  // entry name: "/" separators, a trailing "/" for folders
  std::string path;  // the file on disk
  uint64_t size = 0;
  bool folder = false;
};

struct FileId {
  dev_t dev;
  ino_t ino;
};

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Lists the tree, applying the exclusions. Refuses (false, with the reason on standard error)
// whatever cannot be listed or read and names that are not UTF-8 text; entries that are the
// same file as one of `skip` (the archive being replaced) are left out.
bool list_tree(const std::string& root, const std::vector<std::string>& excluded_folders,
               const std::vector<std::string>& excluded_files, const std::vector<FileId>& skip,
               std::vector<Item>& out) {
  WalkPolicy policy;
  policy.leave_out_name = [&](std::string_view name) {
    return is_fixed_excluded_name(name) || listed(excluded_files, name);
  };
  policy.leave_out = [&](std::string_view name, bool folder, const struct stat& st) {
    if (folder && (is_fixed_excluded_folder(name) || listed(excluded_folders, name))) return true;
    return std::any_of(skip.begin(), skip.end(), [&](const FileId& id) {
      return id.dev == st.st_dev && id.ino == st.st_ino;
    });
  };
  policy.refuse_name = [](std::string_view name) { return !is_valid_utf8(name); };

  std::vector<WalkEntry> entries;
  if (const auto failure = walk_tree(root, policy, entries)) {
    switch (failure->failure) {
      case WalkFailure::kListFolder:
        print_err("Error listing folder " + failure->path + ": " + errno_text(failure->error));
        break;
      case WalkFailure::kExamine:
      case WalkFailure::kFollowLink:
        print_err("Error reading file " + failure->path + ": " + errno_text(failure->error));
        break;
      case WalkFailure::kRefused:
        print_err("Error: the name of " + failure->path + " is not valid UTF-8 text");
        break;
    }
    return false;
  }
  out.reserve(entries.size());
  for (WalkEntry& entry : entries) {
    // Entry names use "/" only; a back slash in a file name becomes a separator.
    std::replace(entry.relative.begin(), entry.relative.end(), '\\', '/');
    out.push_back(Item{std::move(entry.relative), std::move(entry.path), entry.size, entry.folder});
  }
  return true;
}

// Memory for file data, left uninitialised: it is always written before it is read, and
// clearing hundreds of megabytes first would cost a tenth of the compression time. Large
// buffers are mapped on their own and unmapped when released: from the allocator, the memory a
// thread released stayed with that thread's arena, and with a thread per processor the
// process held several times the memory budget (150 MB on 15 processors, for 40 MiB).
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { release(); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // Makes room for `size` bytes, keeping the first `keep`.
  void reserve(size_t size, size_t keep = 0) {
    if (size <= capacity_) return;
    uint8_t* bigger = allocate(size);
    if (keep > 0) std::memcpy(bigger, data_, keep);
    release();
    data_ = bigger;
    capacity_ = size;
  }
  void release() {
    if (data_ == nullptr) return;
    if (capacity_ >= kMappedBuffer) {
      ::munmap(data_, capacity_);
    } else {
      delete[] data_;
    }
    data_ = nullptr;
    capacity_ = 0;
  }

 private:
  static constexpr size_t kMappedBuffer = size_t{256} << 10;

  static uint8_t* allocate(size_t size) {
    if (size < kMappedBuffer) return new uint8_t[size];
    void* mapped =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(mapped);
  }

  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
};

// Reads the whole file into `data` (its size in `size`); false with `error` set when it
// cannot be opened or read, or when it grew past `limit` since it was listed.
bool read_whole(const std::string& path, uint64_t expected, uint64_t limit, Buffer& data,
                size_t& size, std::string& error) {
  io::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = "Error reading file " + path + ": " + errno_text(errno);
    return false;
  }
  data.reserve(static_cast<size_t>(expected) + 1);  // one more byte notices a grown file
  size = 0;
  while (true) {
    if (size == data.capacity()) data.reserve(data.capacity() * 2, size);
    const ssize_t n = ::read(fd.get(), data.data() + size, data.capacity() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "Error reading file " + path + ": " + errno_text(errno);
      return false;
    }
    if (n == 0) return true;
    size += static_cast<size_t>(n);
    if (size > limit) {
      error = "Error reading file " + path + ": it grew while it was archived";
      return false;
    }
  }
}

// One compressed file, from a worker to the writer.
struct Job {
  Buffer deflated;
  size_t deflated_size = 0;
  uint32_t crc32 = 0;
  uint64_t size = 0;
  uint64_t held = 0;  // bytes counted against the memory budget
  bool done = false;
  bool ok = false;
  std::string error;
};

class Pipeline {
 public:
  Pipeline(const std::vector<Item>& items, ZipWriter& writer, const PackSettings& settings)
      : items_(items), writer_(writer), settings_(settings), jobs_(items.size()) {}

  bool run() {
    const size_t worker_jobs = static_cast<size_t>(std::count_if(
        items_.begin(), items_.end(), [&](const Item& i) { return is_worker_job(i); }));
    const size_t threads = runtime::worker_count(settings_.threads, worker_jobs);
    uint64_t total = 0;
    for (const Item& item : items_) total += item.size;

    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (size_t t = 0; t < threads; ++t) workers.emplace_back([this] { work(); });

    bool ok = true;
    uint64_t done_bytes = 0;
    for (size_t i = 0; i < items_.size() && ok; ++i) {
      const Item& item = items_[i];
      if (item.folder) {
        ok = writer_.add_folder(item.name) || report_writer_failure();
      } else if (is_worker_job(item)) {
        ok = write_job(i);
      } else {
        ok = stream_file(item, [&](uint64_t streamed) {
          if (settings_.progress) settings_.progress(std::min(done_bytes + streamed, total), total);
        });
      }
      done_bytes += item.size;
      if (ok && settings_.progress) settings_.progress(done_bytes, total);
    }
    {
      std::lock_guard lock(mutex_);
      abort_ = true;
    }
    claim_cv_.notify_all();
    for (auto& worker : workers) worker.join();
    return ok;
  }

 private:
  bool is_worker_job(const Item& item) const {
    return !item.folder && item.size <= settings_.whole_file_limit;
  }

  bool report_writer_failure() {
    print_err("Error writing zip file: " + writer_.error());
    return false;
  }

  static uint64_t cost_of(uint64_t size) { return 2 * size + 4096; }

  void work() {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
    Buffer input;  // reused from file to file
    std::unique_lock lock(mutex_);
    while (true) {
      while (next_ < items_.size() && !is_worker_job(items_[next_])) ++next_;
      if (abort_ || next_ >= items_.size()) break;
      const uint64_t cost = cost_of(items_[next_].size);
      if (held_ > 0 && held_ + cost > settings_.memory_budget) {
        claim_cv_.wait(lock);
        continue;
      }
      const size_t index = next_++;
      held_ += cost;
      lock.unlock();

      Job& job = jobs_[index];
      job.ok = compressor != nullptr && compress(items_[index], input, job, compressor);
      if (compressor == nullptr) job.error = "Error: cannot allocate a DEFLATE compressor";
      // A large input buffer is not kept between files: it was counted for this file only.
      if (input.capacity() > kKeptInputBuffer) input.release();

      lock.lock();
      // Only the compressed data stays held until it is written.
      const uint64_t kept = job.deflated.capacity();
      held_ = held_ - cost + kept;
      job.held = kept;
      job.done = true;
      done_cv_.notify_all();
      claim_cv_.notify_all();
    }
    lock.unlock();
    libdeflate_free_compressor(compressor);
  }

  bool compress(const Item& item, Buffer& input, Job& job,
                libdeflate_compressor* compressor) const {
    const uint64_t limit = std::max<uint64_t>(item.size, settings_.whole_file_limit);
    size_t size = 0;
    if (!read_whole(item.path, item.size, limit, input, size, job.error)) return false;
    job.size = size;
    job.crc32 = libdeflate_crc32(0, input.data(), size);
    const size_t bound = libdeflate_deflate_compress_bound(compressor, size);
    job.deflated.reserve(bound);
    job.deflated_size =
        libdeflate_deflate_compress(compressor, input.data(), size, job.deflated.data(), bound);
    if (job.deflated_size == 0) {
      job.error = "Error compressing file " + item.path;
      return false;
    }
    return true;
  }

  bool write_job(size_t index) {
    Job& job = jobs_[index];
    {
      std::unique_lock lock(mutex_);
      done_cv_.wait(lock, [&] { return job.done; });
    }
    bool ok = job.ok;
    if (!ok) {
      print_err(job.error);
    } else if (!writer_.add_deflated(items_[index].name, {job.deflated.data(), job.deflated_size},
                                     job.crc32, job.size)) {
      ok = report_writer_failure();
    }
    job.deflated.release();
    {
      std::lock_guard lock(mutex_);
      held_ -= job.held;
    }
    claim_cv_.notify_all();
    return ok;
  }

  // Large files: read, checked and compressed a chunk at a time, straight into the archive.
  bool stream_file(const Item& item, const std::function<void(uint64_t)>& streamed) {
    io::UniqueFd fd(::open(item.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      print_err("Error reading file " + item.path + ": " + errno_text(errno));
      return false;
    }
    z_stream zs{};
    if (deflateInit2(&zs, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      print_err("Error compressing file " + item.path);
      return false;
    }
    std::vector<uint8_t> in(kStreamChunk);
    std::vector<uint8_t> out(kStreamChunk);
    uint32_t crc = 0;
    uint64_t size = 0;
    bool ok = writer_.begin_streamed(item.name, item.size) || report_writer_failure();
    while (ok) {
      const ssize_t n = ::read(fd.get(), in.data(), in.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        print_err("Error reading file " + item.path + ": " + errno_text(errno));
        ok = false;
        break;
      }
      crc = libdeflate_crc32(crc, in.data(), static_cast<size_t>(n));
      size += static_cast<uint64_t>(n);
      streamed(size);
      zs.next_in = in.data();
      zs.avail_in = static_cast<uInt>(n);
      const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
      int status = Z_OK;
      do {
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        status = deflate(&zs, flush);
        if (status == Z_STREAM_ERROR) break;
        const size_t have = out.size() - zs.avail_out;
        if (have > 0 && !writer_.write_streamed({out.data(), have})) {
          ok = report_writer_failure();
          break;
        }
      } while (zs.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
      if (status == Z_STREAM_ERROR) {
        print_err("Error compressing file " + item.path);
        ok = false;
      }
      if (n == 0) break;
    }
    deflateEnd(&zs);
    if (ok && !writer_.end_streamed(crc, size)) ok = report_writer_failure();
    return ok;
  }

  const std::vector<Item>& items_;
  ZipWriter& writer_;
  const PackSettings& settings_;
  std::vector<Job> jobs_;

  std::mutex mutex_;
  std::condition_variable claim_cv_;  // memory released, or abort
  std::condition_variable done_cv_;   // a job finished
  size_t next_ = 0;                   // next item a worker may claim
  uint64_t held_ = 0;                 // bytes held by claimed, unwritten jobs
  bool abort_ = false;
};

}  // namespace

bool pack_folder(const fs::path& path, const fs::path& final_file_path,
                 const std::vector<std::string>& excluded_folders,
                 const std::vector<std::string>& excluded_files, const PackSettings& settings) {
  const DosDateTime stamp = dos_date_time_utc(static_cast<int64_t>(std::time(nullptr)));

  // A symbolic link at the target keeps pointing at the archive: write beside its target.
  std::string target = final_file_path.string();
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const fs::path real = fs::canonical(final_file_path, ec);
    if (!ec) target = real.string();
  }
  std::vector<FileId> skip;
  const bool target_exists = ::stat(target.c_str(), &st) == 0;
  if (target_exists) {
    const int probe = S_ISREG(st.st_mode) ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC) : -1;
    if (probe < 0) {
      const int error = S_ISREG(st.st_mode) ? errno : EISDIR;
      print_out("Error opening existing zip file");
      print_err("Error opening existing zip file " + target + ": " + errno_text(error));
      return false;
    }
    ::close(probe);
    skip.push_back(FileId{st.st_dev, st.st_ino});
  }

  // Listed before the temporary file exists, so it can never be listed; the old archive is
  // recognised by its identity wherever it lies in the tree.
  std::vector<Item> items;
  if (!list_tree(path.string(), excluded_folders, excluded_files, skip, items)) return false;

  std::error_code error;
  auto file = io::ReplacingFile::create(target, error);
  if (!file) {
    print_out("Error creating zip file");
    print_err("Error creating zip file beside " + target + ": " + error.message());
    return false;
  }

  ZipWriter writer(file->fd(), ZipWriter::Options{stamp, settings.force_zip64});
  Pipeline pipeline(items, writer, settings);
  bool ok = pipeline.run();
  if (ok && !writer.finish()) {
    print_err("Error writing zip file " + target + ": " + writer.error());
    ok = false;
  }
  // Replacing an archive: its data must be on disk before the rename drops the old one, or a
  // crash could leave neither. A new archive has no older version to lose, and skipping the
  // wait saves seconds on large worlds.
  if (ok && target_exists && ::fdatasync(file->fd()) != 0) {
    print_err("Error writing zip file " + target + ": " + errno_text(errno));
    ok = false;
  }
  if (ok) {
    if (const auto closed = file->close()) {
      print_err("Error writing zip file " + target + ": " + closed.message());
      ok = false;
    }
  }
  if (ok) {
    if (const auto renamed = file->commit()) {
      print_err("Error replacing " + target + ": " + renamed.message());
      ok = false;
    }
  }
  return ok;  // an uncommitted temporary file is removed with `file`
}

bool zip_folders(const std::filesystem::path& path, const std::filesystem::path& final_file_path,
                 const std::vector<std::string>& excluded_folders,
                 const std::vector<std::string>& excluded_files) {
  return archive::pack_folder(path, final_file_path, excluded_folders, excluded_files,
                              archive::PackSettings{});
}

}  // namespace stowmark::archive
