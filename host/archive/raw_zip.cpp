/*
 * Reads the directory of a ZIP archive from its raw bytes, without decompressing anything.
 * read_central_directory has find_directory locate the directory from the end records, loads it in
 * one piece and turns each record into a RawZipRecord with 64-bit sizes and a corrected header
 * offset. read_local_header then takes such a record and finds where the entry's data begins.
 * Bytes come through a ByteSource, backed here by a file descriptor or memory, whose reads either
 * deliver the full count or fail. Lengths and offsets from the archive are checked against the
 * available bytes before use.
 */
#include "archive/raw_zip.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/zip_format.h"

namespace stowmark::archive {

namespace {

using namespace zip_format;

// These are the fixed parts of the records; names, extra fields and comments follow them with
// lengths of their own.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kLocalHeaderSize = 30;
// The comment length is a 16-bit field, which bounds how far back the end record can lie.
constexpr size_t kLargestComment = 0xFFFF;

// In a 32-bit size or offset field this value says that the real one is in the ZIP64 extra field.
constexpr uint32_t kMax32 = 0xFFFFFFFFu;

// ZIP numbers are little-endian and may lie at odd addresses, so they are put together byte by
// byte: 50 4B gives 0x4B50.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(u16(p)) | (static_cast<uint32_t>(u16(p + 2)) << 16);
}
uint64_t u64(const uint8_t* p) {
  return static_cast<uint64_t>(u32(p)) | (static_cast<uint64_t>(u32(p + 4)) << 32);
}

// a + b, or false when it does not fit 64 bits.
bool add(uint64_t a, uint64_t b, uint64_t& sum) {
  // Compared by subtraction, since a + b itself would wrap; `sum` is untouched on failure.
  if (a > UINT64_MAX - b) return false;
  sum = a + b;
  return true;
}

// Where the central directory lies, as the end records tell it.
struct Directory {
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
  uint64_t end_offset = 0;  // of the end record the directory precedes (the ZIP64 one if any)
};

// Finds the plain end record by searching backwards, then lets a ZIP64 end record, if a locator
// announces one, replace its values.
Result<Directory> find_directory(ByteSource& source) {
  const uint64_t file_size = source.size();
  if (file_size < kEndRecordSize) return Result<Directory>::fail("too short for a ZIP archive");
  // At most 22 + 65535 = 65557 bytes, the furthest back an end record can start when its comment
  // ends the file.
  const size_t tail_size =
      static_cast<size_t>(std::min<uint64_t>(file_size, kEndRecordSize + kLargestComment));
  const uint64_t tail_start = file_size - tail_size;
  std::vector<uint8_t> tail(tail_size);
  if (!source.read_at(tail_start, tail.data(), tail_size)) {
    return Result<Directory>::fail("cannot read the end of the archive");
  }
  // The end record nearest to the end of the file whose comment fits in the file.
  size_t at = tail_size - kEndRecordSize;
  // The signature alone could be chance bytes, so the comment must fit too. In a 1000-byte file
  // with a 10-byte comment the search starts at 978 and stops at 968, where 968 + 22 + 10 = 1000.
  while (true) {
    const uint8_t* p = tail.data() + at;
    if (u32(p) == kEndSignature && at + kEndRecordSize + u16(p + 20) <= tail_size) break;
    if (at == 0) return Result<Directory>::fail("no end of central directory record");
    --at;
  }
  const uint8_t* end = tail.data() + at;
  Directory directory;
  directory.end_offset = tail_start + at;
  directory.entries = u16(end + 10);
  directory.size = u32(end + 12);
  directory.offset = u32(end + 16);
  bool zip64 = false;

  // The locator sits directly before the plain end record. The test keeps the subtraction from
  // wrapping in a file too small to have one.
  if (directory.end_offset >= kZip64LocatorSize) {
    uint8_t locator[kZip64LocatorSize];
    if (!source.read_at(directory.end_offset - kZip64LocatorSize, locator, sizeof locator)) {
      return Result<Directory>::fail("cannot read the ZIP64 end locator");
    }
    if (u32(locator) == kZip64LocatorSignature) {
      const uint64_t end64 = u64(locator + 8);
      uint64_t end64_stop = 0;
      uint8_t record[kZip64EndSize];
      // The order matters: the sum is checked for overflow, then against the file size, and the
      // signature is looked at only after the record has been read.
      if (!add(end64, kZip64EndSize, end64_stop) || end64_stop > file_size ||
          !source.read_at(end64, record, sizeof record) || u32(record) != kZip64EndSignature) {
        return Result<Directory>::fail("the ZIP64 end record is missing or damaged");
      }
      // Both disk numbers must be zero, and the entries on this disk must equal the entries
      // overall.
      if (u32(record + 16) != 0 || u32(record + 20) != 0 || u64(record + 24) != u64(record + 32)) {
        return Result<Directory>::fail("archives split over several disks are not supported");
      }
      zip64 = true;
      directory.entries = u64(record + 32);
      directory.size = u64(record + 40);
      directory.offset = u64(record + 48);
      // The directory now ends before the ZIP64 record, and the caller measures its offset
      // correction from this point.
      directory.end_offset = end64;
    }
  }
  // (A ZIP64 archive may leave markers in these fields of the plain end record.)
  if (!zip64 && (u16(end + 4) != 0 || u16(end + 6) != 0 || u16(end + 8) != u16(end + 10))) {
    return Result<Directory>::fail("archives split over several disks are not supported");
  }
  return Result<Directory>::success(directory);
}

// Resolves the ZIP64 extended-information field of one central record: each 32-bit field
// holding the marker is replaced, in the order size, compressed size, header offset.
bool apply_zip64_extra(const uint8_t* extra, size_t length, RawZipRecord& record,
                       uint64_t& offset) {
  // Noted before anything is replaced, because the extra field holds values just for the fields
  // that carry the marker.
  const bool big_size = record.size == kMax32;
  const bool big_compressed = record.compressed_size == kMax32;
  const bool big_offset = offset == kMax32;
  if (!big_size && !big_compressed && !big_offset) return true;
  size_t at = 0;
  // Each extra field is a 2-byte id, a 2-byte length and that many bytes, so the step to the next
  // one is 4 + size.
  while (at + 4 <= length) {
    const uint16_t id = u16(extra + at);
    const size_t size = u16(extra + at + 2);
    if (at + 4 + size > length) break;
    if (id == kZip64ExtraId) {
      const uint8_t* field = extra + at + 4;
      size_t left = size;
      // Takes the next 8 bytes. If only the header offset carries the marker, the first 8 bytes
      // are the offset, not a size.
      auto take = [&](uint64_t& value) {
        if (left < 8) return false;
        value = u64(field);
        field += 8;
        left -= 8;
        return true;
      };
      if (big_size && !take(record.size)) return false;
      if (big_compressed && !take(record.compressed_size)) return false;
      if (big_offset && !take(offset)) return false;
      return true;
    }
    at += 4 + size;
  }
  // A marker was set but no ZIP64 field was found, so the real value is unknown and the record
  // cannot be used.
  return false;
}

}  // namespace

bool FdByteSource::read_at(uint64_t offset, void* out, size_t count) {
  // Written as a subtraction because offset + count could wrap; the first test keeps size_ -
  // offset from going below zero.
  if (offset > size_ || count > size_ - offset) return false;
  auto* bytes = static_cast<uint8_t*>(out);
  // pread may return fewer bytes than asked, so it is repeated until the count is met. Zero here
  // means the file ended before the size given for it.
  while (count > 0) {
    const ssize_t n = ::pread(fd_, bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool MemoryByteSource::read_at(uint64_t offset, void* out, size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  // memcpy needs valid pointers even for zero bytes, and an empty source or buffer may have none.
  if (count > 0) std::memcpy(out, data_ + offset, count);
  return true;
}

Result<std::vector<RawZipRecord>> read_central_directory(ByteSource& source) {
  using Records = Result<std::vector<RawZipRecord>>;
  auto found = find_directory(source);
  if (!found.ok()) return Records::fail(found.error());
  const Directory& directory = found.value();

  // Data in front of the archive shifts every offset by the same amount; the directory ends
  // where the end records begin, which tells by how much.
  uint64_t directory_stop = 0;
  // Also keeps the subtraction for the correction below from wrapping.
  if (!add(directory.offset, directory.size, directory_stop) ||
      directory_stop > directory.end_offset) {
    return Records::fail("the central directory overlaps its end record");
  }
  // For a plain archive behind 100 extra bytes, recorded offset 500, size 200 and an end record at
  // 800 give 800 - 700 = 100, so the directory is read from 600.
  const uint64_t correction = directory.end_offset - directory_stop;
  const uint64_t start = directory.offset + correction;
  // The size comes from the archive, so it is capped before memory is allocated for it.
  if (directory.size > kLargestCentralDirectory) {
    return Records::fail("the central directory is larger than " +
                         std::to_string(kLargestCentralDirectory >> 20) + " MiB");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(directory.size));
  if (!source.read_at(start, bytes.data(), bytes.size())) {
    return Records::fail("cannot read the central directory");
  }

  std::vector<RawZipRecord> records;
  size_t at = 0;
  // The entry count is not used to reserve memory. Each round consumes at least 46 bytes, so an
  // exaggerated count ends in an error once the bytes run out.
  for (uint64_t i = 0; i < directory.entries; ++i) {
    if (bytes.size() - at < kCentralRecordSize) {
      return Records::fail("the central directory ends after " + std::to_string(i) + " of " +
                           std::to_string(directory.entries) + " entries");
    }
    const uint8_t* p = bytes.data() + at;
    if (u32(p) != kCentralSignature) {
      return Records::fail("damaged central directory record " + std::to_string(i));
    }
    const size_t name_length = u16(p + 28);
    const size_t extra_length = u16(p + 30);
    const size_t comment_length = u16(p + 32);
    const size_t length = kCentralRecordSize + name_length + extra_length + comment_length;
    // Must hold before the name and extra field are touched; it also keeps `at` within the buffer
    // for the next subtraction.
    if (bytes.size() - at < length) {
      return Records::fail("central directory record " + std::to_string(i) +
                           " runs past the directory");
    }
    RawZipRecord record;
    record.index = static_cast<size_t>(i);
    record.made_by = u16(p + 4);
    record.flags = u16(p + 8);
    record.method = u16(p + 10);
    record.dos_time = u16(p + 12);
    record.dos_date = u16(p + 14);
    record.crc32 = u32(p + 16);
    record.compressed_size = u32(p + 20);
    record.size = u32(p + 24);
    record.external_attributes = u32(p + 38);
    // Held in 64 bits so that the ZIP64 value can replace it.
    uint64_t offset = u32(p + 42);
    record.name.assign(reinterpret_cast<const char*>(p + kCentralRecordSize), name_length);
    if (!apply_zip64_extra(p + kCentralRecordSize + name_length, extra_length, record, offset)) {
      return Records::fail("central directory record " + std::to_string(i) +
                           " lacks its ZIP64 sizes");
    }
    // The same shift applies to local headers: with a correction of 100, a recorded offset of 0
    // becomes 100.
    if (!add(offset, correction, record.local_header_offset)) {
      return Records::fail("central directory record " + std::to_string(i) +
                           " points past the archive");
    }
    records.push_back(std::move(record));
    at += length;
  }
  return Records::success(std::move(records));
}

// Works out where an entry's data starts, which the central record alone cannot tell because the
// local name and extra field have their own lengths.
Result<LocalHeader> read_local_header(ByteSource& source, const RawZipRecord& record) {
  const std::string which = "entry " + std::to_string(record.index);
  uint8_t header[kLocalHeaderSize];
  if (!source.read_at(record.local_header_offset, header, sizeof header) ||
      u32(header) != kLocalSignature) {
    return Result<LocalHeader>::fail("the local header of " + which + " is missing or damaged");
  }
  LocalHeader local;
  local.flags = u16(header + 6);
  local.method = u16(header + 8);
  const size_t name_length = u16(header + 26);
  const size_t extra_length = u16(header + 28);
  local.name.resize(name_length);
  if (!source.read_at(record.local_header_offset + kLocalHeaderSize, local.name.data(),
                      name_length)) {
    return Result<LocalHeader>::fail("the local header of " + which + " is cut off");
  }
  uint64_t data_stop = 0;
  // A header at 100 with a 5-byte name and 20 extra bytes puts the data at 100 + 30 + 5 + 20 =
  // 155. The compressed size comes from the central record, as a local header may leave it zero
  // when a data descriptor follows the data.
  if (!add(record.local_header_offset, kLocalHeaderSize + name_length + extra_length,
           local.data_offset) ||
      !add(local.data_offset, record.compressed_size, data_stop) || data_stop > source.size()) {
    return Result<LocalHeader>::fail("the data of " + which + " runs past the archive");
  }
  return Result<LocalHeader>::success(std::move(local));
}

}  // namespace stowmark::archive
