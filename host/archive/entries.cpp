#include "archive/entries.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <system_error>
#include <utility>
#include <vector>

#include "io/file_stamp.h"
#include "io/unique_fd.h"

namespace stowmark::archive {

namespace {

namespace fs = std::filesystem;

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A name as both readers should agree on it: "\" read as "/" (as libarchive reads DOS names)
// and without a trailing separator (libarchive adds one to folders).
std::string comparable(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

std::string cannot_read(const fs::path& path, const std::string& error) {
  return "Cannot read the archive " + path.string() + ": " + error;
}

// Opens `path` with a ZipReader; the error message otherwise.
Result<std::unique_ptr<ZipReader>> open_reader(const fs::path& path) {
  std::string error;
  auto reader = ZipReader::open_file(path.string(), error);
  if (!reader) return Result<std::unique_ptr<ZipReader>>::fail(cannot_read(path, error));
  return Result<std::unique_ptr<ZipReader>>::success(std::move(reader));
}

}  // namespace

std::string describe_size(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kMiB) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMiB);
    return text;
  }
  return std::to_string(bytes) + " bytes";
}

namespace {

// The directory's records in the reader's order (by local header offset, the first record of
// each offset), with what each one's local header says. Read apart from the reader's walk, so
// that the listing can do both at once.
struct ZipLayout {
  std::vector<RawZipRecord> records;               // directory order
  std::vector<size_t> by_offset;                   // indexes into records, the reader's order
  std::vector<std::optional<LocalHeader>> locals;  // per by_offset; nothing when unreadable
};

ZipLayout read_layout(ByteSource& source, std::vector<RawZipRecord> records) {
  ZipLayout layout;
  layout.records = std::move(records);
  for (size_t i = 0; i < layout.records.size(); ++i) layout.by_offset.push_back(i);
  const auto offset = [&](size_t i) { return layout.records[i].local_header_offset; };
  std::stable_sort(layout.by_offset.begin(), layout.by_offset.end(),
                   [&](size_t a, size_t b) { return offset(a) < offset(b); });
  layout.by_offset.erase(std::unique(layout.by_offset.begin(), layout.by_offset.end(),
                                     [&](size_t a, size_t b) { return offset(a) == offset(b); }),
                         layout.by_offset.end());
  layout.locals.reserve(layout.by_offset.size());
  for (const size_t i : layout.by_offset) {
    auto local = read_local_header(source, layout.records[i]);
    layout.locals.push_back(local.ok() ? std::optional<LocalHeader>(std::move(local).value())
                                       : std::nullopt);
  }
  return layout;
}

// The layout of the ZIP archive at `path`, through a descriptor of its own; nothing when its
// directory cannot be read.
std::optional<ZipLayout> read_zip_layout(const fs::path& path) {
  io::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return std::nullopt;
  FdByteSource source(fd.get(), static_cast<uint64_t>(st.st_size));
  auto records = read_central_directory(source);
  if (!records.ok()) return std::nullopt;
  return read_layout(source, std::move(records).value());
}

bool pair_with_layout(std::vector<ArchiveEntry>& entries, const ZipLayout& layout) {
  std::vector<std::pair<const RawZipRecord*, uint64_t>> found;
  found.reserve(entries.size());
  for (const ArchiveEntry& entry : entries) {
    if (entry.reader_index >= layout.by_offset.size()) return false;
    const RawZipRecord& record = layout.records[layout.by_offset[entry.reader_index]];
    const auto& local = layout.locals[entry.reader_index];
    if (!local) return false;
    // libarchive takes the method and the name from the local header.
    if (local->method != record.method) return false;
    if (!entry.folder && !entry.symlink && entry.size >= 0 &&
        static_cast<uint64_t>(entry.size) != record.size) {
      return false;
    }
    if (is_ascii(local->name) && comparable(local->name) != comparable(entry.name)) {
      return false;
    }
    found.emplace_back(&record, local->data_offset);
  }
  // Into directory order; the order is sorted as positions, and each entry moved once.
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return found[a].first->index < found[b].first->index;
  });
  std::vector<ArchiveEntry> sorted;
  sorted.reserve(entries.size());
  for (const size_t i : order) {
    ArchiveEntry& entry = sorted.emplace_back(std::move(entries[i]));
    entry.raw = *found[i].first;
    entry.data_offset = found[i].second;
  }
  entries = std::move(sorted);
  return true;
}

// libarchive keeps one record per local header: a reader that saw another number of entries
// read another directory.
bool pair_counted(std::vector<ArchiveEntry>& entries, const std::optional<ZipLayout>& layout,
                  size_t reader_count) {
  return layout && layout->by_offset.size() == reader_count && pair_with_layout(entries, *layout);
}

}  // namespace

bool pair_with_directory(std::vector<ArchiveEntry>& entries, ByteSource& source,
                         const std::vector<RawZipRecord>& records) {
  return pair_with_layout(entries, read_layout(source, records));
}

Result<ArchiveListing> list_archive(const fs::path& path) {
  auto opened = open_reader(path);
  if (!opened.ok()) return Result<ArchiveListing>::fail(opened.error());
  ZipReader& reader = *opened.value();
  ArchiveListing listing;
  listing.format = reader.format();
  // The directory and the local headers our pairing needs are read while the reader walks.
  std::future<std::optional<ZipLayout>> layout;
  if (listing.format == ZipReader::Format::kZip) {
    try {
      layout = std::async(std::launch::async, [path] { return read_zip_layout(path); });
    } catch (const std::system_error&) {
      // No thread to spare: the layout is read after the walk.
    }
  }
  size_t count = 0;
  ZipEntryInfo info;
  while (true) {
    const ZipReader::Next step = reader.next(info);
    if (step == ZipReader::Next::kEnd) break;
    if (step == ZipReader::Next::kFatal) {
      return Result<ArchiveListing>::fail(cannot_read(path, reader.error_text()));
    }
    count = info.index + 1;
    if (step == ZipReader::Next::kUnreadable) {
      ++listing.unreadable;
      continue;
    }
    ArchiveEntry entry;
    entry.name = info.name;
    entry.folder = info.folder;
    entry.symlink = info.symlink;
    entry.size = info.size;
    entry.mtime = info.mtime;
    entry.reader_index = info.index;
    listing.entries.push_back(std::move(entry));
  }
  if (listing.format == ZipReader::Format::kZip) {
    listing.paired =
        pair_counted(listing.entries, layout.valid() ? layout.get() : read_zip_layout(path), count);
  }
  return Result<ArchiveListing>::success(std::move(listing));
}

namespace {

// The listing of the archive read last, kept while the file is unchanged: an import reads
// dozens to thousands of entries (manifests, texts) of one archive, and listing a world of
// 12,000 entries for each read would make the reads quadratic.
struct ListingCache {
  std::mutex mutex;
  fs::path path;
  io::FileStamp stamp;
  std::shared_ptr<const ArchiveListing> listing;
  // The files being listed now. A second caller for one of them waits for that listing instead
  // of walking the same headers beside it (an import's analysis and its staged extraction ask
  // for the archive at the same moment).
  std::vector<std::pair<fs::path, io::FileStamp>> under_way;
  std::condition_variable listed;  // a listing under way ended
};

ListingCache& listing_cache() {
  static ListingCache cache;
  return cache;
}

// The cached listing when it is of `path` as `stamp` describes it now; the cache's lock is held.
std::shared_ptr<const ArchiveListing> current_listing(const ListingCache& cache,
                                                      const fs::path& path,
                                                      const io::FileStamp& stamp) {
  return cache.listing && cache.path == path && cache.stamp == stamp ? cache.listing : nullptr;
}

}  // namespace

std::shared_ptr<const ArchiveListing> cached_listing(const fs::path& path) {
  const auto stamp = io::file_stamp(path);
  if (!stamp) return nullptr;
  ListingCache& cache = listing_cache();
  std::lock_guard lock(cache.mutex);
  return current_listing(cache, path, *stamp);
}

Result<std::shared_ptr<const ArchiveListing>> list_archive_cached(const fs::path& path) {
  using Listed = Result<std::shared_ptr<const ArchiveListing>>;
  const auto stamp = io::file_stamp(path);
  if (!stamp) return Listed::fail(cannot_read(path, std::strerror(errno)));
  const std::pair<fs::path, io::FileStamp> file{path, *stamp};
  ListingCache& cache = listing_cache();
  std::unique_lock lock(cache.mutex);
  cache.listed.wait(lock, [&] {
    return std::find(cache.under_way.begin(), cache.under_way.end(), file) == cache.under_way.end();
  });
  if (auto listing = current_listing(cache, path, *stamp))
    return Listed::success(std::move(listing));
  cache.under_way.push_back(file);
  lock.unlock();
  auto listed = list_archive(path);
  lock.lock();
  std::erase(cache.under_way, file);
  cache.listed.notify_all();
  // A failed listing is not kept: a caller that waited for it lists the file itself.
  if (!listed.ok()) return Listed::fail(listed.error());
  auto listing = std::make_shared<const ArchiveListing>(std::move(listed).value());
  cache.path = path;
  cache.stamp = *stamp;
  cache.listing = listing;
  return Listed::success(std::move(listing));
}

WholeEntryReader::WholeEntryReader(const fs::path& archive)
    : fd_(::open(archive.c_str(), O_RDONLY | O_CLOEXEC)),
      decompressor_(libdeflate_alloc_decompressor()) {
  struct stat st {};
  if (!fd_.valid()) {
    open_errno_ = errno;
  } else if (::fstat(fd_.get(), &st) == 0) {
    size_ = static_cast<uint64_t>(st.st_size);
  }
}

WholeEntryReader::~WholeEntryReader() { libdeflate_free_decompressor(decompressor_); }

bool WholeEntryReader::can_read(const ArchiveEntry& entry, uint64_t limit) {
  if (!entry.raw || entry.raw->encrypted()) return false;
  const RawZipRecord& raw = *entry.raw;
  return (raw.method == 0 || raw.method == 8) && raw.size <= limit && raw.compressed_size <= limit;
}

std::optional<std::span<const uint8_t>> WholeEntryReader::read(const RawZipRecord& raw,
                                                               uint64_t data_offset,
                                                               std::string& reason) {
  if (!fd_.valid()) {
    reason = std::string("the archive cannot be opened: ") + std::strerror(open_errno_);
    return std::nullopt;
  }
  if (decompressor_ == nullptr) {
    reason = "out of memory";
    return std::nullopt;
  }
  if (raw.compressed_size > size_ || data_offset > size_ - raw.compressed_size) {
    reason = "its data lies past the end of the file";
    return std::nullopt;
  }
  packed_.resize(static_cast<size_t>(raw.compressed_size));
  FdByteSource source(fd_.get(), size_);
  if (!packed_.empty() && !source.read_at(data_offset, packed_.data(), packed_.size())) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::span<const uint8_t> bytes;
  if (raw.method == 0) {
    if (raw.compressed_size != raw.size) {
      reason = raw.compressed_size > raw.size ? "more data than the archive declares"
                                              : "its data is shorter than the archive declares";
      return std::nullopt;
    }
    bytes = packed_;
  } else {
    // One byte of room past the declared size tells an entry that inflates further.
    plain_.resize(static_cast<size_t>(raw.size) + 1);
    size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress(
        decompressor_, packed_.data(), packed_.size(), plain_.data(), plain_.size(), &produced);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE ||
        (result == LIBDEFLATE_SUCCESS && produced > raw.size)) {
      reason = "more data than the archive declares";
      return std::nullopt;
    }
    if (result != LIBDEFLATE_SUCCESS) {
      reason = "its data cannot be inflated";
      return std::nullopt;
    }
    if (produced != raw.size) {
      reason = "its data is shorter than the archive declares";
      return std::nullopt;
    }
    bytes = std::span<const uint8_t>(plain_.data(), produced);
  }
  if (libdeflate_crc32(0, bytes.data(), bytes.size()) != raw.crc32) {
    reason = "its data fails its CRC-32 check";
    return std::nullopt;
  }
  return bytes;
}

Result<std::vector<uint8_t>> read_archive_entry(const fs::path& path, std::string_view name,
                                                uint64_t limit) {
  ArchiveEntryReader reader(path, limit);
  return reader.read(name);
}

ArchiveEntryReader::ArchiveEntryReader(fs::path path, uint64_t limit)
    : path_(std::move(path)), limit_(limit) {
  auto listed = list_archive_cached(path_);
  if (!listed.ok()) {
    listing_error_ = listed.error();
    return;
  }
  listing_ = std::move(listed).value();
}

// The last entry of a name wins, as extraction keeps the last. A single read searches the
// listing; the index is built for the second.
const ArchiveEntry* ArchiveEntryReader::find(std::string_view name) {
  const auto& entries = listing_->entries;
  if (++finds_ == 1) {
    const auto last = std::find_if(entries.rbegin(), entries.rend(),
                                   [&](const ArchiveEntry& entry) { return entry.name == name; });
    return last == entries.rend() ? nullptr : &*last;
  }
  if (last_of_name_.empty()) {
    last_of_name_.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      last_of_name_.insert_or_assign(std::string_view(entries[i].name), i);
    }
  }
  const auto found = last_of_name_.find(name);
  return found == last_of_name_.end() ? nullptr : &entries[found->second];
}

ArchiveEntryReader::~ArchiveEntryReader() = default;

Result<std::vector<uint8_t>> ArchiveEntryReader::read(std::string_view name) {
  using Bytes = Result<std::vector<uint8_t>>;
  const fs::path& path = path_;
  const uint64_t limit = limit_;
  const std::string entry_text = "Entry \"" + std::string(name) + "\"";
  const std::string too_large =
      entry_text + " is larger than the " + describe_size(limit) + " limit for reading one entry";
  if (!listing_) return Bytes::fail(listing_error_);
  const ArchiveEntry* found = find(name);
  if (!found) return Bytes::fail(entry_text + " not found in " + path.filename().string());
  const ArchiveEntry& last = *found;
  if (last.size >= 0 && static_cast<uint64_t>(last.size) > limit) return Bytes::fail(too_large);
  if (last.folder) return Bytes::success({});
  // The directory names the entry and where its data lies: read it whole. Its declared sizes
  // bound what is allocated (the reader's own size may be unknown); one past the limit is
  // streamed, which stops at the limit.
  if (listing_->paired && WholeEntryReader::can_read(last, limit)) {
    if (!whole_) whole_ = std::make_unique<WholeEntryReader>(path);
    std::string reason;
    const auto bytes = whole_->read(*last.raw, last.data_offset, reason);
    if (!bytes)
      return Bytes::fail("Cannot read " + entry_text + " of " + path.string() + ": " + reason);
    return Bytes::success(std::vector<uint8_t>(bytes->begin(), bytes->end()));
  }

  // Other methods, RAR and 7z: the streaming reader walks to the entry. It stays open, so that
  // names asked in the archive's order cost one walk in all.
  if (!stream_ || stream_next_ > last.reader_index) {
    stream_.reset();
    auto opened = open_reader(path);
    if (!opened.ok()) return Bytes::fail(opened.error());
    stream_ = std::move(opened).value();
    stream_next_ = 0;
  }
  ZipReader& reader = *stream_;
  ZipEntryInfo info;
  do {
    const ZipReader::Next step = reader.next(info);
    if (step == ZipReader::Next::kEnd || step == ZipReader::Next::kFatal) {
      const std::string error = cannot_read(path, reader.error_text());
      stream_.reset();
      return Bytes::fail(error);
    }
  } while (info.index < last.reader_index);
  stream_next_ = info.index + 1;
  if (info.index != last.reader_index || info.name != name) {
    stream_.reset();
    return Bytes::fail(cannot_read(path, "it changed while it was read"));
  }
  std::vector<uint8_t> bytes;
  bool over = false;
  std::string error;
  const bool read = reader.read_data(
      [&](const void* data, size_t size) {
        if (size > limit - bytes.size()) {
          over = true;
          return false;
        }
        const auto* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
        return true;
      },
      error);
  if (over || !read) stream_.reset();
  if (over) return Bytes::fail(too_large);
  if (!read)
    return Bytes::fail("Cannot read " + entry_text + " of " + path.string() + ": " + error);
  return Bytes::success(std::move(bytes));
}

}  // namespace stowmark::archive
