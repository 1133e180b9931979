#include "archive/zip_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace stowmark::archive {

namespace {

// libarchive converts names into the calling thread's locale encoding. Running its calls
// under a UTF-8 LC_CTYPE (per thread, so other threads are unaffected) makes every name come
// out as UTF-8: flagged names as stored, the others decoded from code page 437 (the
// "hdrcharset" option below).
locale_t utf8_locale() {
  static const locale_t locale = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == nullptr) l = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return locale;
}

class Utf8LocaleScope {
 public:
  Utf8LocaleScope() {
    if (locale_t l = utf8_locale()) previous_ = ::uselocale(l);
  }
  ~Utf8LocaleScope() {
    if (previous_ != nullptr) ::uselocale(previous_);
  }
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

// True when `tail` (the last bytes of a file of `file_size` bytes) ends with the end record
// of a ZIP archive that has no entries: the one form of valid archive libarchive refuses.
bool is_empty_zip(const unsigned char* tail, size_t tail_size, uint64_t file_size) {
  auto u16 = [&](size_t at) { return static_cast<unsigned>(tail[at] | (tail[at + 1] << 8)); };
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16);
  };
  if (tail_size < 22) return false;
  for (size_t at = tail_size - 22;; --at) {
    if (u32(at) == 0x06054b50 && at + 22 + u16(at + 20) == tail_size) {
      // No other records before it: the archive is this record alone (plus its comment).
      const uint64_t record_offset = file_size - (tail_size - at);
      return record_offset == 0 && u16(at + 8) == 0 && u16(at + 10) == 0 && u32(at + 12) == 0 &&
             u32(at + 16) == 0;
    }
    if (at == 0) return false;
  }
}

constexpr size_t kLargestEndRecord = 22 + 0xFFFF;

// The format by the file's first bytes: RAR 4 and 5 and 7z have signatures of their own;
// everything else is taken for ZIP, whose records are found from the end.
ZipReader::Format sniff_format(int fd) {
  unsigned char head[8] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n >= 6 && std::memcmp(head, "Rar!\x1a\x07", 6) == 0) return ZipReader::Format::kRar;
  if (n >= 6 && std::memcmp(head, "7z\xbc\xaf\x27\x1c", 6) == 0) {
    return ZipReader::Format::kSevenZip;
  }
  return ZipReader::Format::kZip;
}

constexpr size_t kFirstRead = 4096;  // right after a seek: likely one header
constexpr size_t kLargestRead = size_t{1} << 20;

}  // namespace

// Reads with pread. Reads start small after each seek, since the seekable ZIP reader seeks
// to every local header, and grow while the data is read in sequence.
struct ZipReader::FileSource {
  int fd = -1;
  int64_t size = 0;
  int64_t position = 0;
  size_t next_read = kFirstRead;
  std::vector<char> buffer = std::vector<char>(kLargestRead);

  ~FileSource() {
    if (fd >= 0) ::close(fd);
  }

  static la_ssize_t read(struct archive*, void* data, const void** out) {
    auto* self = static_cast<FileSource*>(data);
    const size_t want = self->next_read;
    self->next_read = std::min(self->next_read * 4, kLargestRead);
    while (true) {
      const ssize_t n = ::pread(self->fd, self->buffer.data(), want, self->position);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      self->position += n;
      *out = self->buffer.data();
      return n;
    }
  }

  static la_int64_t seek(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<FileSource*>(data);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = self->position;
    if (whence == SEEK_END) base = self->size;
    const int64_t target = base + offset;
    if (target < 0) return ARCHIVE_FATAL;
    self->position = target;
    self->next_read = kFirstRead;
    return target;
  }

  static la_int64_t skip(struct archive*, void* data, la_int64_t request) {
    auto* self = static_cast<FileSource*>(data);
    const int64_t room = std::max<int64_t>(0, self->size - self->position);
    const int64_t skipped = std::min<int64_t>(request, room);
    self->position += skipped;
    self->next_read = kFirstRead;
    return skipped;
  }
};

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() {
  if (archive_ != nullptr) archive_read_free(archive_);
}

bool ZipReader::start(Format format, std::string& error) {
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    error = "out of memory";
    return false;
  }
  format_ = format;
  switch (format) {
    case Format::kZip:
      archive_read_support_format_zip_seekable(archive_);
      archive_read_set_format_option(archive_, "zip", "hdrcharset", "CP437");
      break;
    case Format::kRar:
      archive_read_support_format_rar(archive_);
      archive_read_support_format_rar5(archive_);
      break;
    case Format::kSevenZip:
      archive_read_support_format_7zip(archive_);
      break;
  }
  return true;
}

std::unique_ptr<ZipReader> ZipReader::open_file(const std::string& path, std::string& error) {
  Utf8LocaleScope scope;
  std::unique_ptr<ZipReader> reader(new ZipReader());
  auto source = std::make_unique<FileSource>();
  source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source->fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(source->fd, &st) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return nullptr;
  }
  source->size = st.st_size;
  const Format format = sniff_format(source->fd);
  if (!reader->start(format, error)) return nullptr;
  struct ::archive* a = reader->archive_;
  archive_read_set_read_callback(a, &FileSource::read);
  archive_read_set_seek_callback(a, &FileSource::seek);
  archive_read_set_skip_callback(a, &FileSource::skip);
  archive_read_set_callback_data(a, source.get());
  if (archive_read_open1(a) != ARCHIVE_OK) {
    error = reader->error_text();
    if (format != Format::kZip || st.st_size > static_cast<off_t>(kLargestEndRecord)) {
      return nullptr;
    }
    std::vector<unsigned char> tail(static_cast<size_t>(st.st_size));
    if (::pread(source->fd, tail.data(), tail.size(), 0) != static_cast<ssize_t>(tail.size()) ||
        !is_empty_zip(tail.data(), tail.size(), tail.size())) {
      return nullptr;
    }
    reader->empty_ = true;
  }
  reader->source_ = std::move(source);
  return reader;
}

std::optional<ZipReader::Format> ZipReader::format_of_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const Format format = sniff_format(fd);
  ::close(fd);
  return format;
}

std::unique_ptr<ZipReader> ZipReader::open_memory(const void* data, size_t size,
                                                  std::string& error) {
  Utf8LocaleScope scope;
  std::unique_ptr<ZipReader> reader(new ZipReader());
  if (!reader->start(Format::kZip, error)) return nullptr;
  if (archive_read_open_memory(reader->archive_, data, size) != ARCHIVE_OK) {
    error = reader->error_text();
    if (size > kLargestEndRecord ||
        !is_empty_zip(static_cast<const unsigned char*>(data), size, size)) {
      return nullptr;
    }
    reader->empty_ = true;
  }
  return reader;
}

std::string ZipReader::error_text() const {
  const char* text = archive_ != nullptr ? archive_error_string(archive_) : nullptr;
  return text != nullptr ? text : "unknown error";
}

ZipReader::Next ZipReader::next(ZipEntryInfo& info) {
  if (empty_) return Next::kEnd;
  Utf8LocaleScope scope;
  struct archive_entry* entry = nullptr;
  const int status = archive_read_next_header(archive_, &entry);
  if (status == ARCHIVE_EOF) return Next::kEnd;
  if (status == ARCHIVE_FATAL) return Next::kFatal;
  info = ZipEntryInfo{};
  info.index = started_ ? ++index_ : index_;
  started_ = true;
  if (status == ARCHIVE_FAILED || status == ARCHIVE_RETRY) return Next::kUnreadable;
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  if (name == nullptr) return Next::kUnreadable;
  info.name = name;
  const auto type = archive_entry_filetype(entry);
  info.folder = type == AE_IFDIR || info.name.ends_with('/') || info.name.ends_with('\\');
  // RAR and 7z name folders without the trailing "/" that ZIP gives them; every reader's
  // folders look alike here.
  if (info.folder && !info.name.empty() && !info.name.ends_with('/') &&
      !info.name.ends_with('\\')) {
    info.name.push_back('/');
  }
  info.symlink = type == AE_IFLNK;
  info.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
  info.mtime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
  return Next::kEntry;
}

bool ZipReader::read_data(const std::function<bool(const void*, size_t)>& sink,
                          std::string& error) {
  error.clear();
  if (empty_) {
    error = "no entry";
    return false;
  }
  while (true) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(archive_, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return true;
    // Data already decoded is kept even when the block ends in a failure (a bad CRC is
    // reported with the last block): a partly written file is what the caller expects.
    const bool has_data = status == ARCHIVE_OK || status == ARCHIVE_WARN;
    if (has_data && size > 0 && !sink(block, size)) return false;
    if (status != ARCHIVE_OK) {
      error = error_text();
      return false;
    }
  }
}

}  // namespace stowmark::archive
