/*
 * Swaps the installed program for a new file so that its path does not name a half-written one.
 * check_replaceable tests the target up front, download_beside streams the body into a temporary
 * file, and replace_program renames that file over the target. StagedFile owns the temporary path
 * between the two steps, so an early return or a dropped object deletes the file. Content is not
 * authenticated here; the caller does that between download and replacement.
 */
#include "update/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "io/unique_fd.h"
#include "io/write_all.h"
#include "net/http.h"

namespace stowmark::update {
namespace fs = std::filesystem;
namespace {

// Progress events are gathered into pieces of at least this size: a transfer delivers
// pieces of a few kilobytes, and each event costs the page a script call.
constexpr uint64_t kProgressStep = 64 * 1024;

using io::write_all;

// Files under /usr (but not /usr/local) belong to the package manager, even when this process
// happens to be allowed to write there (run as root): replacing them would desynchronise it.
bool owned_by_package_manager(const fs::path& path) {
  // Expects a canonical path, since only the text is compared: "/usr/bin/x" matches,
  // "/usr/local/bin/x" and "/opt/x" do not.
  const std::string text = path.string();
  return text.starts_with("/usr/") && !text.starts_with("/usr/local/");
}

std::string system_error_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

Status check_replaceable(const fs::path& target) {
  std::error_code ec;
  // Resolving links first makes the later tests judge the real file, so a link in /usr/local that
  // leads into /usr/lib counts as packaged.
  const fs::path program = fs::canonical(target, ec);
  if (ec || !fs::is_regular_file(program, ec)) {
    return Status::fail("cannot find the installed program " + target.string());
  }
  if (owned_by_package_manager(program)) {
    return Status::fail("Stowmark cannot update itself: " + program.string() +
                        " was installed by the system's package manager; update it there");
  }
  const fs::path folder = program.parent_path();
  // The rename needs write and search rights on the folder; a write-protected program file is
  // refused as well.
  if (::access(folder.c_str(), W_OK | X_OK) != 0 || ::access(program.c_str(), W_OK) != 0) {
    return Status::fail("Stowmark cannot update itself: " + program.string() +
                        " is installed read-only");
  }
  return Status::success();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  // Without the self test, discard() would delete the file about to be kept.
  if (this != &other) {
    discard();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void StagedFile::discard() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Also runs from the destructor, so a failed removal is swallowed instead of thrown.
  fs::remove(path_, ignored);
  path_.clear();
}

Result<StagedFile> download_beside(const std::string& url, const fs::path& folder,
                                   const DownloadListener& listener,
                                   std::chrono::milliseconds timeout, uint64_t max_bytes) {
  using R = Result<StagedFile>;
  // mkostemp overwrites the X characters in place, so the string must be mutable and holds the
  // real name afterwards.
  std::string pattern = (folder / ".stowmark-update-XXXXXX").string();
  io::UniqueFd file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.get() < 0) {
    return R::fail("cannot write the update into " + folder.string() + ": " +
                   system_error_text(errno));
  }
  // Takes ownership right after creation, so that the error returns below remove the file.
  StagedFile staged{fs::path(pattern)};

  long status = 0;
  int64_t announced = -1;
  uint64_t received = 0;
  uint64_t unreported = 0;
  int write_error = 0;

  net::HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  request.max_body = max_bytes;
  request.on_headers = [&](long code, int64_t length) {
    status = code;
    announced = length;
    if (code >= 200 && code < 300 && listener.started) {
      listener.started(length > 0 ? static_cast<uint64_t>(length) : 0);
    }
  };
  request.on_body_chunk = [&](const char* data, size_t size) {
    if (status < 200 || status >= 300) return false;  // an error page: stop reading it
    if (!write_all(file.get(), data, size)) {
      write_error = errno;
      return false;
    }
    received += size;
    unreported += size;
    // With 16 KiB pieces the fourth reaches 65536 and is reported; a 100 KiB body leaves 36864
    // bytes for the call after the transfer.
    if (unreported >= kProgressStep) {
      if (listener.progress) listener.progress(unreported);
      unreported = 0;
    }
    return true;
  };
  const net::HttpResponse response = net::http_send(request);

  // Specific causes come first: when a callback stopped the transfer, its write error or the HTTP
  // status explains more than the response's error. Status 0 means no headers came.
  if (write_error != 0) {
    return R::fail("cannot write the update into " + folder.string() + ": " +
                   system_error_text(write_error));
  }
  if (status != 0 && (status < 200 || status >= 300)) {
    return R::fail("the update download failed with HTTP status " + std::to_string(status));
  }
  if (!response.ok) return R::fail("the update download failed: " + response.error);
  if (announced >= 0 && received != static_cast<uint64_t>(announced)) {
    return R::fail("the update download ended early (" + std::to_string(received) + " of " +
                   std::to_string(announced) + " bytes)");
  }
  if (received == 0) return R::fail("the update download is empty");
  // Flushed before any rename, or a crash could leave the program's name on incomplete data.
  if (::fsync(file.get()) != 0 || !file.close()) {
    return R::fail("cannot write the update into " + folder.string() + ": " +
                   system_error_text(errno));
  }
  if (unreported > 0 && listener.progress) listener.progress(unreported);
  if (listener.finished) listener.finished();
  return R::success(std::move(staged));
}

Status replace_program(StagedFile& staged, const fs::path& target) {
  if (staged.empty()) return Status::fail("no downloaded update to install");
  // mkostemp creates the file with mode 0600, which is not executable.
  if (::chmod(staged.path().c_str(), 0755) != 0) {
    return Status::fail("cannot make the update executable: " + system_error_text(errno));
  }
  if (::rename(staged.path().c_str(), target.c_str()) != 0) {
    return Status::fail("cannot replace " + target.string() + ": " + system_error_text(errno));
  }
  // Empties the path, so a second call is refused. After the failures above, the caller still owns
  // the file.
  staged.release();
  // Make the rename itself durable before the program restarts into the new file.
  io::UniqueFd folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return Status::success();
}

}  // namespace stowmark::update
