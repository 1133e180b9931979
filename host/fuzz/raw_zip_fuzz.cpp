// Fuzz target over our own ZIP record reader (raw_zip.h) and what is built on it: the end
// records, the central directory and the local headers; the pairing of its records with the
// ZipReader's entries (entries.h); reading paired entries whole (WholeEntryReader, as
// extraction does); reading many entries with one ArchiveEntryReader; and the names an entry
// takes in a pack archive.
//
// Invariants: every data range a local header yields lies inside the input; paired entries
// come in strictly increasing directory order with their data inside the input; an entry read
// whole has exactly its declared size and CRC-32, and the bytes libarchive's stream gives
// whenever that stream reads it too; a batch of reads answers each name as a read of it alone
// does; a name taken into a pack archive is safe to join below a folder and is the end of the
// entry's name.
#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive/entries.h"
#include "archive/names.h"
#include "archive/pack_archive.h"
#include "archive/raw_zip.h"
#include "archive/zip_reader.h"

namespace {

namespace zip = stowmark::archive;

void require(bool condition) {
  if (!condition) std::abort();
}

void check_pack_name(const std::string& name, const char* pack_path) {
  const auto taken = zip::pack_entry_name(name, pack_path, {"db/", ""});
  if (!taken) return;
  require(!taken->empty());
  require(zip::is_safe_relative_name(*taken));
  require(taken->find('\\') == std::string::npos);
  require(taken->find("db/") == std::string::npos);
  require(name.ends_with(*taken));
}

// Reads every paired entry whole and compares it with libarchive's stream of the same entry.
void check_whole_reads(const uint8_t* data, size_t size,
                       const std::vector<zip::ArchiveEntry>& entries) {
  const int fd = ::memfd_create("fuzz-zip", MFD_CLOEXEC);
  if (fd < 0) return;
  const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
  std::map<size_t, std::vector<uint8_t>> whole_bytes;  // by reader index
  if (written) {
    zip::WholeEntryReader whole("/proc/self/fd/" + std::to_string(fd));
    for (const auto& entry : entries) {
      // Folders and links are never read whole: extraction makes them, an entry read gives none.
      if (entry.folder || entry.symlink) continue;
      if (!zip::WholeEntryReader::can_read(entry, uint64_t{1} << 20)) continue;
      std::string reason;
      const auto bytes = whole.read(*entry.raw, entry.data_offset, reason);
      if (!bytes) {
        require(!reason.empty());
        continue;
      }
      require(bytes->size() == entry.raw->size);
      require(libdeflate_crc32(0, bytes->data(), bytes->size()) == entry.raw->crc32);
      whole_bytes[entry.reader_index].assign(bytes->begin(), bytes->end());
    }
  }
  ::close(fd);
  if (whole_bytes.empty()) return;
  std::string error;
  auto reader = zip::ZipReader::open_memory(data, size, error);
  if (!reader) return;
  zip::ZipEntryInfo info;
  for (int steps = 0; steps < 256; ++steps) {
    const auto step = reader->next(info);
    if (step == zip::ZipReader::Next::kEnd || step == zip::ZipReader::Next::kFatal) break;
    const auto found = whole_bytes.find(info.index);
    if (step != zip::ZipReader::Next::kEntry || found == whole_bytes.end()) continue;
    std::vector<uint8_t> streamed;
    const bool read = reader->read_data(
        [&](const void* chunk, size_t length) {
          const auto* from = static_cast<const uint8_t*>(chunk);
          streamed.insert(streamed.end(), from, from + length);
          return streamed.size() <= (size_t{1} << 20);
        },
        error);
    if (read) require(streamed == found->second);
  }
}

// One ArchiveEntryReader over the archive's names, asked in the listing's order and then back
// to front (so its streaming reader starts again), answers each as a read of that name alone.
void check_batch_reads(const uint8_t* data, size_t size) {
  const int fd = ::memfd_create("fuzz-zip-batch", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const uint64_t limit = uint64_t{1} << 20;
    const auto listing = zip::list_archive_cached(path);
    if (listing.ok() && listing.value()->entries.size() <= 64) {
      std::vector<std::string> names;
      for (const auto& entry : listing.value()->entries) names.push_back(entry.name);
      names.insert(names.end(), names.rbegin(), names.rend());
      zip::ArchiveEntryReader batch(path, limit);
      for (const auto& name : names) {
        const auto together = batch.read(name);
        const auto alone = zip::read_archive_entry(path, name, limit);
        require(together.ok() == alone.ok());
        require(together.ok() ? together.value() == alone.value()
                              : together.error() == alone.error());
      }
    }
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zip::MemoryByteSource source(data, size);
  auto records = zip::read_central_directory(source);
  if (records.ok()) {
    size_t checked = 0;
    for (const auto& record : records.value()) {
      if (++checked > 4096) break;
      auto local = zip::read_local_header(source, record);
      if (!local.ok()) continue;
      require(local.value().data_offset <= size);
      require(record.compressed_size <= size - local.value().data_offset);
    }
  }

  std::string error;
  auto reader = zip::ZipReader::open_memory(data, size, error);
  if (!reader) return 0;
  std::vector<zip::ArchiveEntry> entries;
  zip::ZipEntryInfo info;
  for (int steps = 0; steps < 256; ++steps) {
    const auto step = reader->next(info);
    if (step == zip::ZipReader::Next::kEnd || step == zip::ZipReader::Next::kFatal) break;
    if (step == zip::ZipReader::Next::kUnreadable) continue;
    zip::ArchiveEntry entry;
    entry.name = info.name;
    entry.folder = info.folder;
    entry.symlink = info.symlink;
    entry.size = info.size;
    entry.reader_index = info.index;
    entries.push_back(std::move(entry));
    check_pack_name(info.name, "");
    check_pack_name(info.name, "BP");
  }
  if (records.ok() && zip::pair_with_directory(entries, source, records.value())) {
    size_t previous = 0;
    bool first = true;
    for (const auto& entry : entries) {
      require(entry.raw.has_value());
      require(first || entry.raw->index > previous);
      first = false;
      previous = entry.raw->index;
      require(entry.data_offset <= size && entry.raw->compressed_size <= size - entry.data_offset);
    }
    check_whole_reads(data, size, entries);
  }
  check_batch_reads(data, size);
  return 0;
}
