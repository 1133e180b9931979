/*
 * Carries out an atomic rewrite as create, write through fd(), then commit, with replace_file
 * running that sequence for content already in memory. A non-empty temp_ means a temporary file is
 * on disk and this object must remove it. Failed closes and renames, as well as plain destruction,
 * end in discard(), while a successful commit empties temp_ so that nothing is left to remove.
 */
#include "io/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>

#include "io/write_all.h"

namespace stowmark::io {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::optional<ReplacingFile> ReplacingFile::create(const fs::path& target, std::error_code& error) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  struct stat existing {};
  // Looked up before the temporary file exists, because the mode found here is handed on to the
  // new file.
  const bool replaces = ::stat(target.c_str(), &existing) == 0;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[17];
    // %08x pads each 32-bit value to eight digits, so the suffix is exactly 16 characters plus the
    // NUL.
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    const fs::path temp = dir / ("." + target.filename().string() + ".tmp-" + suffix);
    // O_EXCL makes an existing name fail with EEXIST instead of opening someone else's file; only
    // that error is worth another random name.
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid()) {
      // open() reduces its mode by the umask, so the old mode is set explicitly. The mask drops
      // the file type bits: 0100640 becomes 0640.
      if (replaces) ::fchmod(fd.get(), existing.st_mode & 07777);
      error.clear();
      return ReplacingFile(target, temp, std::move(fd));
    }
    if (errno != EEXIST) {
      error = last_error();
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

// The exchange leaves the source's temp_ empty; otherwise its destructor would unlink the file the
// new owner is still writing.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::move(other.fd_)) {}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::error_code ReplacingFile::close() {
  if (fd_.close()) return {};
  // Read before discard(), whose unlink may overwrite errno.
  const std::error_code error = last_error();
  discard();
  return error;
}

std::error_code ReplacingFile::commit() {
  // Refuses a second commit, or one after a failed close(). A successful close() beforehand is
  // fine, since closing an empty holder succeeds.
  if (temp_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  if (const std::error_code error = close()) return error;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const std::error_code error = last_error();
    discard();
    return error;
  }
  temp_.clear();
  return {};
}

std::error_code replace_file(const fs::path& target, std::string_view bytes) {
  std::error_code error;
  auto file = ReplacingFile::create(target, error);
  if (!file) return error;
  if (!write_all(file->fd(), bytes)) {
    // Captured now because destroying `file` makes system calls that can change errno.
    error = last_error();
    return error;  // the temporary file goes with `file`
  }
  return file->commit();
}

}  // namespace stowmark::io
