#include "archive/entries.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Pairs a ZIP archive's entries with its directory, reading it through a descriptor of its own.
bool pair_zip(const fs::path& path, std::vector<ArchiveEntry>& entries, size_t reader_count) {
  io::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return false;
  FdByteSource source(fd.get(), static_cast<uint64_t>(st.st_size));
  auto records = read_central_directory(source);
  if (!records.ok()) return false;
  // libarchive keeps one record per local header; a reader that saw another number of
  // entries read another directory.
  std::vector<uint64_t> offsets;
  for (const auto& record : records.value()) offsets.push_back(record.local_header_offset);
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  if (offsets.size() != reader_count) return false;
  return pair_with_directory(entries, source, records.value());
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

bool pair_with_directory(std::vector<ArchiveEntry>& entries, ByteSource& source,
                         const std::vector<RawZipRecord>& records) {
  // The reader's order: by local header offset, the first record of each offset.
  std::vector<const RawZipRecord*> by_offset;
  for (const auto& record : records) by_offset.push_back(&record);
  std::stable_sort(by_offset.begin(), by_offset.end(), [](const auto* a, const auto* b) {
    return a->local_header_offset < b->local_header_offset;
  });
  by_offset.erase(std::unique(by_offset.begin(), by_offset.end(),
                              [](const auto* a, const auto* b) {
                                return a->local_header_offset == b->local_header_offset;
                              }),
                  by_offset.end());

  std::vector<std::pair<const RawZipRecord*, uint64_t>> found;
  found.reserve(entries.size());
  for (const ArchiveEntry& entry : entries) {
    if (entry.reader_index >= by_offset.size()) return false;
    const RawZipRecord& record = *by_offset[entry.reader_index];
    auto local = read_local_header(source, record);
    if (!local.ok()) return false;
    // libarchive takes the method and the name from the local header.
    if (local.value().method != record.method) return false;
    if (!entry.folder && !entry.symlink && entry.size >= 0 &&
        static_cast<uint64_t>(entry.size) != record.size) {
      return false;
    }
    if (is_ascii(local.value().name) && comparable(local.value().name) != comparable(entry.name)) {
      return false;
    }
    found.emplace_back(&record, local.value().data_offset);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].raw = *found[i].first;
    entries[i].data_offset = found[i].second;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.raw->index < b.raw->index; });
  return true;
}

Result<ArchiveListing> list_archive(const fs::path& path) {
  auto opened = open_reader(path);
  if (!opened.ok()) return Result<ArchiveListing>::fail(opened.error());
  ZipReader& reader = *opened.value();
  ArchiveListing listing;
  listing.format = reader.format();
  size_t count = 0;
  ZipEntryInfo info;
  while (true) {
    const ZipReader::Next step = reader.next(info);
    if (step == ZipReader::Next::kEnd) break;
    if (step == ZipReader::Next::kFatal) {
      return Result<ArchiveListing>::fail(cannot_read(path, reader.error_text()));
    }
    count = info.index + 1;
    if (step == ZipReader::Next::kUnreadable) continue;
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
    listing.paired = pair_zip(path, listing.entries, count);
  }
  return Result<ArchiveListing>::success(std::move(listing));
}

Result<std::vector<uint8_t>> read_archive_entry(const fs::path& path, std::string_view name,
                                                uint64_t limit) {
  using Bytes = Result<std::vector<uint8_t>>;
  // The last entry of that name, found by its headers alone.
  std::optional<ZipEntryInfo> wanted;
  {
    auto opened = open_reader(path);
    if (!opened.ok()) return Bytes::fail(opened.error());
    ZipEntryInfo info;
    while (true) {
      const ZipReader::Next step = opened.value()->next(info);
      if (step == ZipReader::Next::kEnd) break;
      if (step == ZipReader::Next::kFatal) {
        return Bytes::fail(cannot_read(path, opened.value()->error_text()));
      }
      if (step == ZipReader::Next::kEntry && info.name == name) wanted = info;
    }
  }
  const std::string entry_text = "Entry \"" + std::string(name) + "\"";
  if (!wanted) return Bytes::fail(entry_text + " not found in " + path.filename().string());
  const std::string too_large =
      entry_text + " is larger than the " + describe_size(limit) + " limit for reading one entry";
  if (wanted->size >= 0 && static_cast<uint64_t>(wanted->size) > limit) {
    return Bytes::fail(too_large);
  }
  if (wanted->folder) return Bytes::success({});

  auto opened = open_reader(path);
  if (!opened.ok()) return Bytes::fail(opened.error());
  ZipReader& reader = *opened.value();
  ZipEntryInfo info;
  do {
    const ZipReader::Next step = reader.next(info);
    if (step == ZipReader::Next::kEnd || step == ZipReader::Next::kFatal) {
      return Bytes::fail(cannot_read(path, reader.error_text()));
    }
  } while (info.index < wanted->index);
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
  if (over) return Bytes::fail(too_large);
  if (!read)
    return Bytes::fail("Cannot read " + entry_text + " of " + path.string() + ": " + error);
  return Bytes::success(std::move(bytes));
}

}  // namespace stowmark::archive
