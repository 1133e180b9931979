/*
 * Cuts the entries below one folder out of an archive and writes them as a new ZIP.
 * write_pack_archive lists the source, lets pack_entry_name choose and rename entries, sorts them
 * by reader position and hands them to PackWriter one at a time. PackWriter copies stored and
 * DEFLATE data of a ZIP source with pread, and sends other file entries through a forward-moving
 * reader and zlib. Both ways share one output writer and one running progress count. The target
 * appears by a commit at the end; a failure drops the temporary file first, then the folders made
 * for it.
 */
#include "archive/pack_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "archive/entries.h"
#include "archive/names.h"
#include "archive/zip_format.h"
#include "archive/zip_writer.h"
#include "io/replace_file.h"
#include "io/unique_fd.h"

namespace stowmark::archive {

namespace {

namespace fs = std::filesystem;

using namespace zip_format;
// Size of one raw copy step and of the buffer for compressed output, so neither buffer grows with
// the entry.
constexpr size_t kChunk = size_t{1} << 20;

// Points into the listing, so the listing must stay alive and unchanged until the last entry is
// written.
struct Selected {
  const ArchiveEntry* entry;
  std::string name;  // in the pack archive
};

// MS-DOS date and time, in local time as ZIP keeps them, of an instant libarchive gave.
DosDateTime dos_local(int64_t unix_seconds) {
  DosDateTime out;
  // Zero counts as no time known; like a failed conversion or a year out of range, it yields the
  // default stamp.
  if (unix_seconds == 0) return out;
  const std::time_t seconds = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return out;
  const int year = local.tm_year + 1900;
  // The year has seven bits counted from 1980, so 2107 (1980 + 127) is the last one that fits.
  if (year < 1980 || year > 2107) return out;
  // tm_mon counts from 0, the DOS month from 1: 5 March 2024 gives (44 << 9) | (3 << 5) | 5 =
  // 22629.
  out.date =
      static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // Five bits hold the seconds in steps of two: 14:30:11 gives (14 << 11) | (30 << 5) | 5 = 29637,
  // which reads back as 14:30:10.
  out.time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return out;
}

// A raw ZIP record already holds DOS fields, so they pass through without a time zone conversion
// that could shift them.
DosDateTime stamp_of(const ArchiveEntry& entry) {
  if (entry.raw) return DosDateTime{entry.raw->dos_time, entry.raw->dos_date};
  return dos_local(entry.mtime);
}

// Creates the missing folders above `file`, noting them so a failed run can take them away.
class ParentFolders {
 public:
  // Walks up to the nearest existing ancestor, then creates downwards. After a failure the levels
  // already made stay noted, so the caller must still call remove().
  Status make(const fs::path& file) {
    std::vector<fs::path> missing;
    for (fs::path at = file.parent_path(); !at.empty() && at != at.parent_path();
         at = at.parent_path()) {
      struct stat st {};
      if (::stat(at.c_str(), &st) == 0) break;
      missing.push_back(at);
    }
    // `missing` runs from the deepest folder up, and mkdir needs the parent first. For
    // /a/b/c/p.zip with only /a present it holds /a/b/c, /a/b and is walked backwards.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
      if (::mkdir(level->c_str(), 0777) == 0) {
        created_.push_back(*level);
      } else if (errno != EEXIST) {  // made meanwhile by someone else: theirs, and fine
        return Status::fail("Cannot create the folder " + level->string() + ": " +
                            std::strerror(errno));
      }
    }
    return Status::success();
  }

  // Removes the folders made, deepest first; a folder something else filled stays.
  void remove() {
    for (auto level = created_.rbegin(); level != created_.rend(); ++level) {
      ::rmdir(level->c_str());
    }
    // Forgetting the list makes a second call harmless.
    created_.clear();
  }

 private:
  std::vector<fs::path> created_;
};

// Writes selected entries in the order given. It keeps references to the source path, writer and
// settings, which must outlive it, and its reader cannot go back, so callers pass entries by
// ascending reader_index.
class PackWriter {
 public:
  PackWriter(const fs::path& source, ZipWriter& writer, const PackArchiveSettings& settings,
             uint64_t total)
      : source_(source), writer_(writer), settings_(settings), total_(total) {}

  Status write(const Selected& item) {
    const ArchiveEntry& entry = *item.entry;
    if (entry.folder) {
      // ZIP marks a folder by a trailing slash, so "x" is written as "x/".
      const std::string name = item.name.ends_with('/') ? item.name : item.name + "/";
      return checked(writer_.add_folder(name, stamp_of(entry)));
    }
    // Comes before the method test, because an encrypted entry may also be stored or deflated and
    // its ciphertext would then be copied as if it were plain data.
    if (entry.raw && entry.raw->encrypted()) {
      return Status::fail("Entry \"" + entry.name + "\" is encrypted");
    }
    if (entry.raw && (entry.raw->method == kMethodStored || entry.raw->method == kMethodDeflate)) {
      return copy_raw(item);
    }
    return recompress(item);
  }

 private:
  // Turns a writer result into a Status; checked(false) is the short way to report the writer's
  // current error.
  Status checked(bool written) {
    if (written) return Status::success();
    return Status::fail("Cannot write the pack archive: " + writer_.error());
  }

  // Capped at the total, because entries of unknown size add nothing to the total but do add to
  // the bytes done.
  void report(uint64_t done) {
    done_ = std::min(done, total_);
    if (settings_.progress) settings_.progress(done_, total_);
  }

  // Copies the compressed bytes unchanged under a header built from the source's directory record.
  // pread takes an explicit offset, so this neither depends on nor disturbs the position of the
  // reader used by recompress.
  Status copy_raw(const Selected& item) {
    const ArchiveEntry& entry = *item.entry;
    const RawZipRecord& raw = *entry.raw;
    // Opened at the first raw copy and kept for the later ones.
    if (!source_fd_.valid()) {
      source_fd_.reset(::open(source_.c_str(), O_RDONLY | O_CLOEXEC));
      if (!source_fd_.valid()) {
        return Status::fail("Cannot open " + source_.string() + ": " + std::strerror(errno));
      }
    }
    ZipWriter::RawEntry header{item.name,           raw.method, raw.crc32,
                               raw.compressed_size, raw.size,   stamp_of(entry)};
    if (!writer_.begin_raw(header)) return checked(false);
    // Progress continues from the earlier entries. With 12 MiB of content in 4 MiB of compressed
    // data, each full 1 MiB step reports 3 MiB more.
    const uint64_t start = done_;
    std::vector<uint8_t> buffer(
        static_cast<size_t>(std::min<uint64_t>(kChunk, raw.compressed_size)));
    uint64_t copied = 0;
    // An empty entry skips the loop, which also keeps the division by compressed_size away from
    // zero. A short read just leads to another round from the new offset.
    while (copied < raw.compressed_size) {
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(kChunk, raw.compressed_size - copied));
      const ssize_t n = ::pread(source_fd_.get(), buffer.data(), want,
                                static_cast<off_t>(entry.data_offset + copied));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        return Status::fail(
            "Cannot read entry \"" + entry.name +
            "\": " + (n == 0 ? std::string("the archive ends early") : std::strerror(errno)));
      }
      if (!writer_.write_streamed({buffer.data(), static_cast<size_t>(n)})) return checked(false);
      copied += static_cast<uint64_t>(n);
      // Content bytes in proportion to the compressed bytes copied.
      report(start + static_cast<uint64_t>(static_cast<long double>(raw.size) * copied /
                                           raw.compressed_size));
    }
    if (!writer_.end_raw()) return checked(false);
    report(start + raw.size);
    return Status::success();
  }

  // Decompresses through the reader and deflates again as data arrives. CRC and size are counted
  // on the way and handed to the writer at the end, when they are final.
  Status recompress(const Selected& item) {
    const ArchiveEntry& entry = *item.entry;
    if (Status positioned = seek_reader(entry); !positioned.ok()) return positioned;
    // A negative size means unknown; the hint is then the largest 32-bit value.
    const uint64_t size_hint = entry.size >= 0 ? static_cast<uint64_t>(entry.size) : UINT32_MAX;
    if (!writer_.begin_streamed(item.name, size_hint, stamp_of(entry))) return checked(false);

    z_stream stream{};
    // Negative window bits select bare DEFLATE without the zlib header and trailer, which is the
    // form ZIP stores.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      return Status::fail("Cannot start compressing entry \"" + entry.name + "\"");
    }
    // Declared after the successful init, so deflateEnd runs on each return below.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, deflateEnd);
    std::vector<uint8_t> out(kChunk);
    uLong crc = ::crc32(0, nullptr, 0);
    uint64_t size = 0;
    const uint64_t start = done_;
    // Tells a writer failure from a read or compression failure, since all of them stop the
    // callback or drain with false.
    bool write_failed = false;
    // Compresses what `stream` holds; with Z_FINISH until the stream is complete.
    auto drain = [&](int flush) {
      // Without a flush, a completely filled buffer means more output may be waiting, and spare
      // room means the input is used up. Finishing instead goes on until zlib reports the end of
      // the stream.
      do {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        const int status = ::deflate(&stream, flush);
        // Z_BUF_ERROR is let through on purpose: it merely says there was nothing left to do, as
        // when the previous round filled the buffer exactly.
        if (status == Z_STREAM_ERROR) return false;
        const size_t produced = out.size() - stream.avail_out;
        if (produced > 0 && !writer_.write_streamed({out.data(), produced})) {
          write_failed = true;
          return false;
        }
        if (flush == Z_FINISH && status == Z_STREAM_END) return true;
      } while (stream.avail_out == 0 || flush == Z_FINISH);
      return true;
    };
    std::string error;
    const bool read = reader_->read_data(
        [&](const void* data, size_t count) {
          const auto* bytes = static_cast<const uint8_t*>(data);
          crc = ::crc32_z(crc, bytes, count);
          size += count;
          while (count > 0) {
            // avail_in is a 32-bit count on common platforms, so larger blocks go in pieces of at
            // most 1 GiB.
            const size_t part = std::min<size_t>(count, size_t{1} << 30);
            stream.next_in = const_cast<Bytef*>(bytes);
            stream.avail_in = static_cast<uInt>(part);
            if (!drain(Z_NO_FLUSH)) return false;
            bytes += part;
            count -= part;
          }
          report(start + size);
          return true;
        },
        error);
    // Tested before `read`, so that a full disk, say, is reported as a write error and not as an
    // unreadable entry.
    if (write_failed) return checked(false);
    if (!read) {
      return Status::fail("Cannot read entry \"" + entry.name + "\" of " + source_.string() + ": " +
                          (error.empty() ? std::string("compression failed") : error));
    }
    // drain has consumed all input by now; finishing must not refer to the callback's buffer any
    // more.
    stream.next_in = nullptr;
    stream.avail_in = 0;
    if (!drain(Z_FINISH)) {
      return write_failed ? checked(false)
                          : Status::fail("Cannot compress entry \"" + entry.name + "\"");
    }
    if (!writer_.end_streamed(static_cast<uint32_t>(crc), size)) return checked(false);
    report(start + size);
    return Status::success();
  }

  // Moves the one reader forward to `entry` (selected entries come in the reader's order).
  Status seek_reader(const ArchiveEntry& entry) {
    // Opened on first need, so a pack made wholly of raw copies never opens the reader.
    if (!reader_) {
      std::string error;
      reader_ = ZipReader::open_file(source_.string(), error);
      if (!reader_)
        return Status::fail("Cannot read the archive " + source_.string() + ": " + error);
    }
    // positioned_ forces the first step, before which info_ describes no entry. For wanted indexes
    // 2 and then 5, the second call steps from 2 to 5 and passes over what lies between.
    while (!positioned_ || info_.index < entry.reader_index) {
      const ZipReader::Next step = reader_->next(info_);
      if (step == ZipReader::Next::kEnd || step == ZipReader::Next::kFatal) {
        return Status::fail("Cannot read the archive " + source_.string() + ": " +
                            reader_->error_text());
      }
      positioned_ = true;
    }
    // The listing and this reader opened the file separately; a different index or name at this
    // place means they did not see the same archive.
    if (info_.index != entry.reader_index || info_.name != entry.name) {
      return Status::fail("The archive " + source_.string() + " changed while it was read");
    }
    return Status::success();
  }

  const fs::path& source_;
  ZipWriter& writer_;
  const PackArchiveSettings& settings_;
  const uint64_t total_;
  // Content bytes reported so far, over both ways of writing; it never exceeds total_.
  uint64_t done_ = 0;
  io::UniqueFd source_fd_;
  std::unique_ptr<ZipReader> reader_;
  ZipEntryInfo info_;
  bool positioned_ = false;
};

}  // namespace

std::optional<std::string> pack_entry_name(std::string_view entry_name, std::string_view pack_path,
                                           const std::vector<std::string>& excluded) {
  while (pack_path.ends_with('/')) pack_path.remove_suffix(1);
  // With pack path "BP", "BP/x/a.json" becomes "x/a.json", "BP2/x" fails the slash test, and "BP/"
  // leaves an empty name and is dropped.
  std::string_view below = entry_name;
  if (!pack_path.empty()) {
    if (below.size() <= pack_path.size() || !below.starts_with(pack_path) ||
        below[pack_path.size()] != '/') {
      return std::nullopt;
    }
    below.remove_prefix(pack_path.size() + 1);
  }
  if (below.empty() || below == "/") return std::nullopt;
  // Litter is judged by the full name, while the exclusions and safety checks below look at the
  // shortened one.
  if (is_archive_litter(entry_name)) return std::nullopt;
  for (const std::string& part : excluded) {
    if (!part.empty() && below.find(part) != std::string_view::npos) return std::nullopt;
  }
  if (!is_safe_relative_name(below) || below.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(below);
}

Status write_pack_archive(const fs::path& source, std::string_view pack_path,
                          const std::vector<std::string>& excluded, const fs::path& target,
                          const PackArchiveSettings& settings) {
  // The import lists the archive before it cuts packs out of it, and cuts several at once.
  auto listed = list_archive_cached(source);
  if (!listed.ok()) return Status::fail(listed.error());
  const ArchiveListing& listing = *listed.value();

  // Selected entries point into `listing`, which `listed` keeps alive until this function returns.
  std::vector<Selected> selected;
  uint64_t total = 0;
  for (const ArchiveEntry& entry : listing.entries) {
    if (entry.symlink) continue;
    auto name = pack_entry_name(entry.name, pack_path, excluded);
    if (!name) continue;
    // Unknown sizes are left out of the total; PackWriter caps its reports to match.
    if (!entry.folder && entry.size > 0) total += static_cast<uint64_t>(entry.size);
    selected.push_back(Selected{&entry, std::move(*name)});
  }
  // The reader only moves forward, so entries it must decompress come in its order.
  std::stable_sort(selected.begin(), selected.end(), [](const Selected& a, const Selected& b) {
    return a.entry->reader_index < b.entry->reader_index;
  });

  ParentFolders folders;
  // Folders can be removed only once empty, so after the file exists each failure path resets it
  // before calling this.
  auto fail = [&folders](std::string message) {
    folders.remove();
    return Status::fail(std::move(message));
  };
  if (Status made = folders.make(target); !made.ok()) return fail(made.error());
  std::error_code error;
  auto file = io::ReplacingFile::create(target, error);
  if (!file) return fail("Cannot create " + target.string() + ": " + error.message());

  ZipWriter::Options options;
  options.utf8_names = true;
  ZipWriter writer(file->fd(), options);
  PackWriter pack(source, writer, settings, total);
  for (const Selected& item : selected) {
    if (Status written = pack.write(item); !written.ok()) {
      file.reset();  // removes the temporary file before its folder goes
      return fail(written.error());
    }
  }
  // The archive must be finished before the commit, or an incomplete ZIP would take the target's
  // name.
  if (!writer.finish()) {
    file.reset();
    return fail("Cannot write the pack archive " + target.string() + ": " + writer.error());
  }
  if (const auto committed = file->commit()) {
    file.reset();
    return fail("Cannot write the pack archive " + target.string() + ": " + committed.message());
  }
  // Ends the reports at the full total even when nothing was selected or sizes differed from the
  // listing.
  if (settings.progress) settings.progress(total, total);
  return Status::success();
}

}  // namespace stowmark::archive
