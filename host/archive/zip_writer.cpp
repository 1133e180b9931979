/*
 * Writes a ZIP archive front to back: local headers and entry data go through append, which
 * buffers them and counts offset_, and finish adds the central directory and end records from
 * entries_. Entries arrive whole (add_folder, add_deflated) or in pieces: begin_streamed or
 * begin_raw, then write_streamed, then the matching end_streamed or end_raw. Only one entry can be
 * open in pieces at a time. The first error is kept in error_ and stops append, so finish fails
 * after it too. Compression is the caller's work; data arrives in its final form.
 */
#include "archive/zip_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/zip_format.h"
#include "io/little_endian.h"
#include "io/write_all.h"

namespace stowmark::archive {

namespace {

using namespace zip_format;

constexpr uint16_t kVersionDeflate = 20;              // 2.0: DEFLATE and folders
constexpr uint16_t kVersionZip64 = 45;                // 4.5: ZIP64 extensions
constexpr uint16_t kMadeByUnix = (3 << 8) | 30;       // Unix, 3.0
constexpr uint16_t kMadeByUnixZip64 = (3 << 8) | 45;  // Unix, 4.5

constexpr uint32_t kFileMode = 0100644;
constexpr uint32_t kFolderMode = 040755;
constexpr uint32_t kDosDirectory = 0x10;

// Both limits double as the ZIP64 marker in their slot, so a real value equal to one must move to
// a 64-bit field too; hence the >= tests.
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr uint64_t kMax16 = 0xFFFFu;
constexpr size_t kBufferSize = 1 << 20;

// Little-endian record assembly.
class Record {
 public:
  void u16(uint64_t v) { io::append_le(bytes_, static_cast<uint16_t>(v)); }
  void u32(uint64_t v) { io::append_le(bytes_, static_cast<uint32_t>(v)); }
  void u64(uint64_t v) { io::append_le(bytes_, v); }
  void text(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

bool is_ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

using io::write_all;

// Writes at an absolute offset and leaves the descriptor's own position alone, so patching an
// earlier header does not displace later appends. Short writes are continued from where they
// stopped.
bool pwrite_all(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

ZipWriter::ZipWriter(int fd, Options options) : fd_(fd), options_(options) {
  buffer_.reserve(kBufferSize);
}

uint64_t ZipWriter::deflate_bound(uint64_t size) {
  // zlib's deflateBound for the default window and memory level, plus a margin.
  return size + (size >> 12) + (size >> 14) + (size >> 25) + 1024;
}

bool ZipWriter::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool ZipWriter::flush() {
  if (buffer_.empty()) return true;
  if (!write_all(fd_, buffer_.data(), buffer_.size())) {
    return fail(std::string("cannot write the archive: ") + std::strerror(errno));
  }
  buffer_.clear();
  return true;
}

bool ZipWriter::append(const void* data, size_t size) {
  if (!error_.empty()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Counts bytes still in the buffer as well, so that offset_ is the archive position of the next
  // byte and header offsets are right before any flush.
  offset_ += size;
  if (buffer_.size() + size <= kBufferSize) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
  }
  if (!flush()) return false;
  // The buffer is empty by now, so order is kept either way: a piece of 512 KiB or more is written
  // directly, a smaller one starts the next fill of the 1 MiB buffer.
  if (size >= kBufferSize / 2) {
    if (!write_all(fd_, bytes, size)) {
      return fail(std::string("cannot write the archive: ") + std::strerror(errno));
    }
    return true;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

ZipWriter::Entry ZipWriter::make_entry(std::string_view name,
                                       const std::optional<DosDateTime>& stamp) const {
  Entry entry;
  entry.name = std::string(name);
  entry.header_offset = offset_;
  entry.stamp = stamp.value_or(options_.stamp);
  return entry;
}

// Used for both the local and the central header, so the two agree. The flag states UTF-8 without
// testing the bytes: a name beyond ASCII must be passed as UTF-8.
uint16_t ZipWriter::name_flags(const std::string& name) const {
  return options_.utf8_names || !is_ascii(name) ? kFlagUtf8 : 0;
}

bool ZipWriter::write_local_header(const Entry& entry) {
  if (entry.name.size() > kMax16) return fail("entry name too long: " + entry.name);
  Record r;
  r.u32(kLocalSignature);
  r.u16(entry.zip64_local ? kVersionZip64 : kVersionDeflate);
  r.u16(name_flags(entry.name));
  r.u16(entry.method);
  r.u16(entry.stamp.time);
  r.u16(entry.stamp.date);
  r.u32(entry.crc32);
  if (entry.zip64_local) {
    r.u32(kMax32);
    r.u32(kMax32);
  } else {
    r.u32(entry.compressed);
    r.u32(entry.size);
  }
  r.u16(entry.name.size());
  r.u16(entry.zip64_local ? 20 : 0);
  r.text(entry.name);
  if (entry.zip64_local) {
    r.u16(kZip64ExtraId);
    r.u16(16);
    r.u64(entry.size);
    r.u64(entry.compressed);
  }
  return append(r.data(), r.size());
}

bool ZipWriter::add_folder(std::string_view name, std::optional<DosDateTime> stamp) {
  if (streaming_) return fail("internal: entry added while another is streamed");
  Entry entry = make_entry(name, stamp);
  entry.folder = true;
  entry.method = kMethodStored;
  entry.zip64_local = options_.force_zip64;
  if (!write_local_header(entry)) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool ZipWriter::add_deflated(std::string_view name, std::span<const uint8_t> deflated,
                             uint32_t crc32, uint64_t size) {
  if (streaming_) return fail("internal: entry added while another is streamed");
  Entry entry = make_entry(name, std::nullopt);
  entry.crc32 = crc32;
  entry.compressed = deflated.size();
  entry.size = size;
  entry.zip64_local = options_.force_zip64 || size >= kMax32 || deflated.size() >= kMax32;
  if (!write_local_header(entry)) return false;
  if (!append(deflated.data(), deflated.size())) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool ZipWriter::begin_streamed(std::string_view name, uint64_t size_hint,
                               std::optional<DosDateTime> stamp) {
  if (streaming_) return fail("internal: entry added while another is streamed");
  Entry entry = make_entry(name, stamp);
  // The choice must be made before the data is known, as a header already written has no room for
  // a ZIP64 field. The bound covers data that deflate enlarges: a hint of 4,294,000,000 bytes is
  // below the limit, but its bound of 4,295,311,574 is not, so the 64-bit sizes are reserved.
  entry.zip64_local =
      options_.force_zip64 || size_hint >= kMax32 || deflate_bound(size_hint) >= kMax32;
  if (!write_local_header(entry)) return false;
  entries_.push_back(std::move(entry));
  streaming_ = true;
  return true;
}

bool ZipWriter::write_streamed(std::span<const uint8_t> deflated) {
  if (!streaming_) return fail("internal: no streamed entry");
  entries_.back().compressed += deflated.size();
  return append(deflated.data(), deflated.size());
}

bool ZipWriter::begin_raw(const RawEntry& raw) {
  if (streaming_) return fail("internal: entry added while another is streamed");
  if (raw.method != kMethodStored && raw.method != kMethodDeflate) {
    return fail("internal: raw entry with compression method " + std::to_string(raw.method));
  }
  Entry entry = make_entry(raw.name, raw.stamp);
  entry.method = raw.method;
  entry.crc32 = raw.crc32;
  entry.size = raw.size;
  entry.compressed = raw.compressed;
  entry.zip64_local = options_.force_zip64 || raw.size >= kMax32 || raw.compressed >= kMax32;
  // Written with its final CRC and sizes, so end_raw has nothing to patch and only compares the
  // byte count with expected_raw_.
  if (!write_local_header(entry)) return false;
  entry.compressed = 0;  // counted again as the data comes
  entries_.push_back(std::move(entry));
  streaming_ = true;
  raw_ = true;
  expected_raw_ = raw.compressed;
  return true;
}

bool ZipWriter::end_raw() {
  if (!streaming_ || !raw_) return fail("internal: no raw entry");
  streaming_ = false;
  raw_ = false;
  const Entry& entry = entries_.back();
  if (entry.compressed != expected_raw_) {
    return fail("entry " + entry.name + " got " + std::to_string(entry.compressed) +
                " bytes of data, its header declares " + std::to_string(expected_raw_));
  }
  return true;
}

bool ZipWriter::end_streamed(uint32_t crc32, uint64_t size) {
  if (!streaming_ || raw_) return fail("internal: no streamed entry");
  streaming_ = false;
  Entry& entry = entries_.back();
  entry.crc32 = crc32;
  entry.size = size;
  // The header was written without 64-bit sizes and cannot be widened now that data follows it.
  // The error stays set, so finish fails as well.
  if (!entry.zip64_local && (size >= kMax32 || entry.compressed >= kMax32)) {
    return fail("file grew past 4 GiB while it was archived: " + entry.name);
  }
  // The header may still sit in the buffer; patch it there, else on disk.
  uint8_t patch[12];
  io::store_le(patch, crc32);
  size_t patch_size = 4;
  // With ZIP64 sizes only the CRC is patched here, which leaves the two 0xFFFFFFFF markers after
  // it intact; otherwise the CRC and both sizes lie side by side and go as 12 bytes.
  if (!entry.zip64_local) {
    io::store_le(patch + 4, static_cast<uint32_t>(entry.compressed));
    io::store_le(patch + 8, static_cast<uint32_t>(size));
    patch_size = 12;
  }
  uint8_t sizes64[16];
  io::store_le(sizes64, static_cast<uint64_t>(size));
  io::store_le(sizes64 + 8, static_cast<uint64_t>(entry.compressed));
  // The CRC follows 14 bytes of signature, version, flags, method, time and date; the 64-bit sizes
  // follow the 30 fixed bytes, the name and 4 bytes of field id and length. For "a.txt" at offset
  // 1000 that is 1014 and 1039.
  const uint64_t crc_at = entry.header_offset + 14;
  const uint64_t sizes64_at = entry.header_offset + 30 + entry.name.size() + 4;
  const uint64_t buffer_start = offset_ - buffer_.size();
  auto patch_at = [&](uint64_t at, const uint8_t* bytes, size_t count) {
    // A patch never straddles the boundary: append puts a header into the buffer whole, and flush
    // empties the buffer whole. With offset_ at 3,000,000 and 500,000 bytes buffered, positions
    // from 2,500,000 on are patched in memory.
    if (at >= buffer_start) {
      std::memcpy(buffer_.data() + (at - buffer_start), bytes, count);
      return true;
    }
    if (!pwrite_all(fd_, bytes, count, at)) {
      return fail(std::string("cannot write the archive: ") + std::strerror(errno));
    }
    return true;
  };
  if (!patch_at(crc_at, patch, patch_size)) return false;
  if (entry.zip64_local && !patch_at(sizes64_at, sizes64, sizeof sizes64)) return false;
  return true;
}

bool ZipWriter::finish() {
  if (streaming_) return fail("internal: archive closed while an entry is streamed");
  if (!error_.empty()) return false;
  const uint64_t central_start = offset_;
  for (const Entry& entry : entries_) {
    // A field moves to the ZIP64 extra field when its 32-bit slot cannot hold it; the slot
    // then holds the 0xFFFFFFFF marker. The extra field lists the moved fields in this order.
    const bool big_size = options_.force_zip64 || entry.size >= kMax32;
    const bool big_compressed = options_.force_zip64 || entry.compressed >= kMax32;
    const bool big_offset = options_.force_zip64 || entry.header_offset >= kMax32;
    const bool zip64 = big_size || big_compressed || big_offset;
    Record extra;
    // An entry of 1,000 bytes whose header lies at 5 GiB moves only its offset, giving a 12-byte
    // extra field; with force_zip64 all three move and it takes 28.
    if (zip64) {
      Record fields;
      if (big_size) fields.u64(entry.size);
      if (big_compressed) fields.u64(entry.compressed);
      if (big_offset) fields.u64(entry.header_offset);
      extra.u16(kZip64ExtraId);
      extra.u16(fields.size());
      extra.text(std::string_view(reinterpret_cast<const char*>(fields.data()), fields.size()));
    }
    Record r;
    r.u32(kCentralSignature);
    // A local header with 64-bit sizes asks for version 4.5 even when the final sizes are small
    // and the directory needs no ZIP64 field.
    const bool needs45 = zip64 || entry.zip64_local;
    r.u16(needs45 ? kMadeByUnixZip64 : kMadeByUnix);
    r.u16(needs45 ? kVersionZip64 : kVersionDeflate);
    r.u16(name_flags(entry.name));
    r.u16(entry.method);
    r.u16(entry.stamp.time);
    r.u16(entry.stamp.date);
    r.u32(entry.crc32);
    r.u32(big_compressed ? kMax32 : entry.compressed);
    r.u32(big_size ? kMax32 : entry.size);
    r.u16(entry.name.size());
    r.u16(extra.size());
    r.u16(0);  // comment length
    r.u16(0);  // disk number
    r.u16(0);  // internal attributes
    // The Unix mode goes in the high 16 bits and the DOS attributes in the low ones: 0x81A40000
    // for a file, 0x41ED0010 for a folder.
    r.u32(entry.folder ? (kFolderMode << 16) | kDosDirectory : (kFileMode << 16));
    r.u32(big_offset ? kMax32 : entry.header_offset);
    r.text(entry.name);
    r.text(std::string_view(reinterpret_cast<const char*>(extra.data()), extra.size()));
    if (!append(r.data(), r.size())) return false;
  }
  const uint64_t central_size = offset_ - central_start;
  const uint64_t count = entries_.size();
  const bool zip64_end =
      options_.force_zip64 || count >= kMax16 || central_size >= kMax32 || central_start >= kMax32;
  if (zip64_end) {
    const uint64_t zip64_end_offset = offset_;
    Record z;
    z.u32(kZip64EndSignature);
    // The 56-byte record less its signature and this 8-byte field; it must change along with the
    // fields below.
    z.u64(44);  // size of the rest of this record
    z.u16(kMadeByUnixZip64);
    z.u16(kVersionZip64);
    z.u32(0);  // this disk
    z.u32(0);  // disk of the central directory
    z.u64(count);
    z.u64(count);
    z.u64(central_size);
    z.u64(central_start);
    z.u32(kZip64LocatorSignature);
    z.u32(0);
    z.u64(zip64_end_offset);
    z.u32(1);  // total disks
    if (!append(z.data(), z.size())) return false;
  }
  Record e;
  e.u32(kEndSignature);
  e.u16(0);
  e.u16(0);
  const uint64_t count16 = (options_.force_zip64 || count >= kMax16) ? kMax16 : count;
  e.u16(count16);
  e.u16(count16);
  e.u32((options_.force_zip64 || central_size >= kMax32) ? kMax32 : central_size);
  e.u32((options_.force_zip64 || central_start >= kMax32) ? kMax32 : central_start);
  e.u16(0);  // comment length
  if (!append(e.data(), e.size())) return false;
  // The end records may still sit in the buffer, so the archive is complete only once this
  // succeeds. The descriptor is left open.
  return flush();
}

}  // namespace stowmark::archive
