/*
 * Makes test data on disk, builds ZIP archives byte by byte and reads archives back for the tests.
 * build_zip() compresses each entry with the chosen method and writes the headers itself, so a
 * test can declare a size, method or checksum that differs from the data. Results can be read in
 * two ways: parse_zip() decodes the directory records straight from the bytes, while
 * read_zip_entries() unpacks the contents through archive::ZipReader. snapshot() gives a folder
 * tree the same shape of map, with folder names ending in a slash, so a tree and an archive can be
 * compared.
 */
#include "archive_test_support.h"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "archive/zip_reader.h"

namespace stowmark::archive_test {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "stowmark-archive-test-XXXXXX").string();
  // mkdtemp() replaces the six X in place, so it needs the string's own writable buffer;
  // afterwards `pattern` holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // A destructor must not throw, so errors go to `ec` and the clean-up gets as far as it can.
  std::error_code ec;
  // Tests make folders read-only; give the permissions back so everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The permissions are given before the iterator steps on and opens the folder. Links are left
    // out because fs::permissions() follows them and would change a folder outside this tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  // The iterator visits what lies below the root but not the root itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A missing root gives an empty map instead of an error. The iterator does not enter linked
// folders, yet is_directory() follows links, so a link to a folder appears as a folder without
// content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      out[relative + "/"] = "";
    } else {
      out[relative] = read_file(entry.path());
    }
  }
  return out;
}

fs::path fixtures_dir() {
  return fs::path(STOWMARK_FIXTURES_DIR);
}

// Copies can take over read-only modes from the fixtures, so write permission for the owner is
// added for tests that change them. A target file that already exists makes the copy throw, since
// no overwrite option is set.
fs::path copy_fixture(const std::string& relative, const fs::path& to) {
  const fs::path from = fixtures_dir() / relative;
  if (fs::is_directory(from)) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
    for (auto& entry : fs::recursive_directory_iterator(to)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
  } else {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
  }
  return to;
}

namespace {

std::string deflate_raw(const std::string& data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

std::string bzip2(const std::string& data) {
  // The room bzip2 asks for is the input plus one percent plus 600 bytes: 1000 bytes give 1000 +
  // 10 + 600 = 1610. `size` goes in as the room and comes back as the bytes written.
  unsigned int size = static_cast<unsigned int>(data.size() + data.size() / 100 + 600);
  std::string out(size, '\0');
  std::string in = data;
  if (BZ2_bzBuffToBuffCompress(out.data(), &size, in.data(), static_cast<unsigned>(in.size()), 9, 0,
                               0) != BZ_OK) {
    throw std::runtime_error("bzip2 failed");
  }
  out.resize(size);
  return out;
}

// ZIP's LZMA layout: LZMA SDK version (2 bytes), properties size (2 bytes, little endian),
// the 5 property bytes, then the raw LZMA stream with its end marker.
std::string lzma_zip(const std::string& data) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  uint8_t props[5];
  if (lzma_properties_encode(filters, props) != LZMA_OK) throw std::runtime_error("lzma props");
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
  std::string out(data.size() + data.size() / 2 + 1024, '\0');
  stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
  stream.avail_in = data.size();
  stream.next_out = reinterpret_cast<uint8_t*>(out.data());
  stream.avail_out = out.size();
  const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
  // With LZMA_FINISH this one call has to take all the input and end the stream. Were `out` too
  // small, it would return LZMA_OK, which counts as an error here.
  if (ret != LZMA_STREAM_END) throw std::runtime_error("lzma encode");
  out.resize(out.size() - stream.avail_out);
  lzma_end(&stream);
  std::string header = {9, 20, 5, 0};
  header.append(reinterpret_cast<const char*>(props), 5);
  return header + out;
}

std::string xz(const std::string& data) {
  std::string out(lzma_stream_buffer_bound(data.size()), '\0');
  size_t position = 0;
  if (lzma_easy_buffer_encode(
          6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(data.data()), data.size(),
          reinterpret_cast<uint8_t*>(out.data()), &position, out.size()) != LZMA_OK) {
    throw std::runtime_error("xz failed");
  }
  out.resize(position);
  return out;
}

std::string zstd(const std::string& data) {
  std::string out(ZSTD_compressBound(data.size()), '\0');
  const size_t n = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
  // One return value carries either the size or an error code, so it is tested before it is used
  // for resizing.
  if (ZSTD_isError(n)) throw std::runtime_error("zstd failed");
  out.resize(n);
  return out;
}

// Appends numbers in little-endian order, as ZIP stores them: u16(0x6000) adds the bytes 00 60.
// Higher bytes of a wider value are cut off.
class Bytes {
 public:
  void u16(uint64_t v) { put(v, 2); }
  void u32(uint64_t v) { put(v, 4); }
  void u64(uint64_t v) { put(v, 8); }
  void raw(const std::string& s) { out_ += s; }
  std::string& str() { return out_; }

 private:
  void put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>(v >> (8 * i)));
  }
  std::string out_;
};

// Reads the `n` bytes from the highest down, so 2C 01 gives 0x012C = 300. A read past the end
// throws, which is how parse_zip() notices an archive that is cut short.
uint64_t le(const std::string& s, size_t at, int n) {
  if (at + static_cast<size_t>(n) > s.size()) throw std::runtime_error("truncated archive");
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

}  // namespace

std::string compress_for_zip(Method method, const std::string& data) {
  switch (method) {
    case kStored:
      return data;
    case kDeflate:
      return deflate_raw(data);
    case kBzip2:
      return bzip2(data);
    case kLzma:
      return lzma_zip(data);
    case kZstd:
      return zstd(data);
    case kXz:
      return xz(data);
  }
  throw std::runtime_error("unknown method");
}

// Local headers and data go straight to `out`, while the matching directory records gather in
// `central` and are appended after the last entry. `zip64_end` affects only the end records; the
// ZIP64 fields of an entry depend on its own `zip64`.
std::string build_zip(const std::vector<RawEntry>& entries, bool zip64_end) {
  Bytes out;
  Bytes central;
  for (const RawEntry& e : entries) {
    const std::string packed = compress_for_zip(e.method, e.data);
    const uint32_t crc = e.crc_override.value_or(static_cast<uint32_t>(::crc32(
        0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
    uint16_t flags = e.utf8_flag ? (1 << 11) : 0;
    if (e.method == kLzma) flags |= 1 << 1;  // the stream ends with its end marker
    const uint16_t method = e.method_override.value_or(e.method);
    // The overrides change only what the headers say; `packed` is still made from the real data
    // with e.method, and its true length is written.
    const uint64_t declared = e.size_override.value_or(e.data.size());
    const uint16_t version = e.zip64 ? 45 : 63;
    const uint64_t offset = out.str().size();

    out.u32(0x04034b50);
    out.u16(version);
    out.u16(flags);
    out.u16(method);
    out.u16(0x6000);  // 12:00:00
    // The date packs the year since 1980, the month and the day: (44 << 9) | (1 << 5) | 1 =
    // 0x5821.
    out.u16(0x5821);  // 2024-01-01
    out.u32(crc);
    out.u32(e.zip64 ? 0xFFFFFFFF : packed.size());
    out.u32(e.zip64 ? 0xFFFFFFFF : declared);
    out.u16(e.name.size());
    // The local extra field is 4 bytes of id and length plus two 8-byte sizes, 20 in all; the
    // directory one below adds the 8-byte offset and comes to 28. Inside it the unpacked size
    // comes first, the reverse of the header's own order.
    out.u16(e.zip64 ? 20 : 0);
    out.raw(e.name);
    if (e.zip64) {
      out.u16(1);
      out.u16(16);
      out.u64(declared);
      out.u64(packed.size());
    }
    out.raw(packed);

    const bool folder = !e.name.empty() && e.name.back() == '/';
    central.u32(0x02014b50);
    // The upper byte 3 means Unix, which lets the upper half of the external attributes below be
    // read as a file mode.
    central.u16((3 << 8) | version);
    central.u16(version);
    central.u16(flags);
    central.u16(method);
    central.u16(0x6000);
    central.u16(0x5821);
    central.u32(crc);
    central.u32(e.zip64 ? 0xFFFFFFFF : packed.size());
    central.u32(e.zip64 ? 0xFFFFFFFF : declared);
    central.u16(e.name.size());
    central.u16(e.zip64 ? 28 : 0);
    central.u16(0);
    central.u16(0);
    central.u16(0);
    central.u32(folder ? (040755u << 16) | 0x10 : (0100644u << 16));
    central.u32(e.zip64 ? 0xFFFFFFFF : offset);
    central.raw(e.name);
    if (e.zip64) {
      central.u16(1);
      central.u16(24);
      central.u64(declared);
      central.u64(packed.size());
      central.u64(offset);
    }
  }
  const uint64_t central_offset = out.str().size();
  out.raw(central.str());
  const uint64_t central_size = central.str().size();
  if (zip64_end) {
    const uint64_t end64_offset = out.str().size();
    out.u32(0x06064b50);
    // The size leaves out the signature and this field itself: 56 - 12 = 44.
    out.u64(44);
    out.u16((3 << 8) | 45);
    out.u16(45);
    out.u32(0);
    out.u32(0);
    out.u64(entries.size());
    out.u64(entries.size());
    out.u64(central_size);
    out.u64(central_offset);
    out.u32(0x07064b50);
    out.u32(0);
    out.u64(end64_offset);
    out.u32(1);
  }
  out.u32(0x06054b50);
  out.u16(0);
  out.u16(0);
  // 0xFFFF and 0xFFFFFFFF send a reader to the ZIP64 record for the real values.
  out.u16(zip64_end ? 0xFFFF : entries.size());
  out.u16(zip64_end ? 0xFFFF : entries.size());
  out.u32(zip64_end ? 0xFFFFFFFF : central_size);
  out.u32(zip64_end ? 0xFFFFFFFF : central_offset);
  out.u16(0);
  return out.str();
}

ParsedZip parse_zip(const std::string& s) {
  if (s.size() < 22) throw std::runtime_error("too short for a ZIP archive");
  // An end record takes at least 22 bytes and a comment may follow it, so the search starts at the
  // last possible place and goes back.
  size_t end = s.size() - 22;
  while (le(s, end, 4) != 0x06054b50) {
    if (end == 0) throw std::runtime_error("no end record");
    --end;
  }
  ParsedZip parsed;
  uint64_t count = le(s, end + 10, 2);
  uint64_t offset = le(s, end + 16, 4);
  // The 20-byte ZIP64 locator sits directly in front of the end record and holds the offset of the
  // ZIP64 end record at its byte 8. When it is there, count and offset are taken from that record.
  if (end >= 20 && le(s, end - 20, 4) == 0x07064b50) {
    parsed.zip64_end = true;
    const uint64_t end64 = le(s, end - 20 + 8, 8);
    if (le(s, end64, 4) != 0x06064b50) throw std::runtime_error("bad ZIP64 end record");
    count = le(s, end64 + 32, 8);
    offset = le(s, end64 + 48, 8);
  }
  parsed.central_offset = offset;
  size_t at = offset;
  for (uint64_t i = 0; i < count; ++i) {
    if (le(s, at, 4) != 0x02014b50) throw std::runtime_error("bad central record");
    CentralRecord r;
    r.made_by = le(s, at + 4, 2);
    r.version_needed = le(s, at + 6, 2);
    r.flags = le(s, at + 8, 2);
    r.method = le(s, at + 10, 2);
    r.dos_time = le(s, at + 12, 2);
    r.dos_date = le(s, at + 14, 2);
    r.crc32 = le(s, at + 16, 4);
    r.compressed = le(s, at + 20, 4);
    r.size = le(s, at + 24, 4);
    const size_t name_length = le(s, at + 28, 2);
    const size_t extra_length = le(s, at + 30, 2);
    const size_t comment_length = le(s, at + 32, 2);
    r.external_attributes = le(s, at + 38, 4);
    r.header_offset = le(s, at + 42, 4);
    r.name = s.substr(at + 46, name_length);
    size_t x = at + 46 + name_length;
    const size_t x_end = x + extra_length;
    while (x + 4 <= x_end) {
      const uint64_t id = le(s, x, 2);
      const uint64_t len = le(s, x + 2, 2);
      if (id == 1) {
        r.zip64_extra = true;
        size_t f = x + 4;
        // The extra field holds only the values whose header field is 0xFFFFFFFF, in this order,
        // so `f` moves on only after a value was read. If just the offset is missing from the
        // header, it is found at x + 4.
        if (r.size == 0xFFFFFFFF) r.size = le(s, f, 8), f += 8;
        if (r.compressed == 0xFFFFFFFF) r.compressed = le(s, f, 8), f += 8;
        if (r.header_offset == 0xFFFFFFFF) r.header_offset = le(s, f, 8), f += 8;
      }
      x += 4 + len;
    }
    if (le(s, r.header_offset, 4) != 0x04034b50) throw std::runtime_error("bad local header");
    parsed.entries.push_back(r);
    at = x_end + comment_length;
  }
  return parsed;
}

// Failures are reported to the running test instead of thrown, and the map then holds what was
// read so far. A repeated name keeps its last content.
std::map<std::string, std::string> read_zip_entries(const fs::path& archive) {
  std::map<std::string, std::string> out;
  std::string error;
  auto reader = archive::ZipReader::open_file(archive.string(), error);
  if (!reader) {
    ADD_FAILURE() << "cannot open " << archive << ": " << error;
    return out;
  }
  archive::ZipEntryInfo info;
  while (true) {
    const auto step = reader->next(info);
    if (step == archive::ZipReader::Next::kEnd) break;
    if (step != archive::ZipReader::Next::kEntry) {
      ADD_FAILURE() << "cannot read an entry of " << archive << ": " << reader->error_text();
      break;
    }
    std::string data;
    if (!reader->read_data(
            [&](const void* bytes, size_t size) {
              data.append(static_cast<const char*>(bytes), size);
              return true;
            },
            error)) {
      ADD_FAILURE() << "cannot read " << info.name << " in " << archive << ": " << error;
    }
    out[info.name] = data;
  }
  return out;
}

int run_shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // -1 stands for a command that could not be run or was ended by a signal, so it cannot be mixed
  // up with an exit status, which lies between 0 and 255.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void make_unreadable_file(const fs::path& link) {
  fs::create_directories(link.parent_path());
  // Reading this process's memory from offset 0 fails (nothing is mapped there), even as root.
  fs::create_symlink("/proc/self/mem", link);
}

}  // namespace stowmark::archive_test
