// Our own reader of a ZIP archive's records (untrusted input): the end records (ZIP64
// included), the central directory and the local headers, without touching entry data. It
// tells where each entry's compressed bytes lie so that they can be copied into another
// archive as they are, which libarchive cannot do: it only hands out decompressed data.
//
// Names stay the bytes stored; decoding them is the ZipReader's job (entries.h pairs the two),
// so that every name the app shows or writes is decoded one way only.
//
// Every offset and size is checked against the size of the source before it is used, and
// nothing is allocated from a count the archive declares: a hostile archive gets an error,
// never a read out of bounds or a huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace stowmark::archive {

// Random access to the bytes of an archive.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly `count` bytes at `offset`; false when they cannot all be read.
  virtual bool read_at(uint64_t offset, void* out, size_t count) = 0;
};

// A source over a file descriptor the caller keeps open (pread, so several readers may share
// the descriptor).
class FdByteSource final : public ByteSource {
 public:
  FdByteSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, void* out, size_t count) override;

 private:
  int fd_;
  uint64_t size_;
};

// A source over bytes in memory (tests and the fuzz target); `data` must outlive it.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, void* out, size_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// One record of the central directory, ZIP64 values resolved.
struct RawZipRecord {
  size_t index = 0;  // position in the central directory, from 0
  std::string name;  // the stored name bytes, undecoded
  uint16_t made_by = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc32 = 0;
  uint32_t external_attributes = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  // Where the entry's local header starts in the source, corrected for data placed in front
  // of the archive (a self-extracting stub), as libarchive corrects it.
  uint64_t local_header_offset = 0;

  bool encrypted() const { return (flags & 0x0001) != 0; }
};

// The entries of the central directory in the order it lists them. Fails when the end records
// cannot be found or are inconsistent, or when a record runs past the directory.
Result<std::vector<RawZipRecord>> read_central_directory(ByteSource& source);

// What the local header of an entry says, and where its data starts.
struct LocalHeader {
  std::string name;  // the name bytes of the local header (libarchive decodes these)
  uint16_t flags = 0;
  uint16_t method = 0;
  uint64_t data_offset = 0;  // the first byte of compressed data
};

// Reads the local header of `record`. Fails when the header is missing or damaged, or when
// the compressed data the directory declares would run past the end of the source.
Result<LocalHeader> read_local_header(ByteSource& source, const RawZipRecord& record);

// The central directory is read whole; a larger one is refused.
constexpr uint64_t kLargestCentralDirectory = uint64_t{256} << 20;

}  // namespace stowmark::archive
