#include "shell/services/fs_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/config.h"
#include "base/result.h"
#include "channel/batch_answer.h"
#include "io/file_stamp.h"
#include "io/paths.h"
#include "io/replace_file.h"
#include "io/unique_fd.h"
#include "io/write_all.h"
#include "shell/services/json_check.h"
#include "shell/services/json_layout.h"
#include "shell/services/service.h"
#include "shell/services/utf8.h"

namespace stowmark::shell::services {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The content one read_files answer carries at most; the rest is deferred to later calls.
constexpr uint64_t kBatchReadBudget = uint64_t{64} << 20;
// The widest indent write_json_file lays out, as the page's serialiser allows.
constexpr int64_t kMaxJsonIndent = 10;

enum class Access { Read, Write };
// Whether the last component is resolved when it is a symlink: operations on the entry itself
// (lstat, remove, rename) check where the link lives, not where it points.
enum class Follow { Yes, No };

// A request's path, resolved and checked, or why it was refused.
using Checked = Result<fs::path>;

std::string errno_text(int err) { return std::strerror(err); }

// A member name the host writes into a JSON file itself: letters, digits and "_" only, so it
// needs no escaping.
bool plain_member_key(const std::string& key) {
  return !key.empty() && key.size() <= 64 &&
         std::all_of(key.begin(), key.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

using io::UniqueFd;

// The errno of a failed whole write or close, for the message.
int write_error(bool ok) { return ok ? 0 : errno; }

// Replaces `target` in one step: readers never see a half-written file, and a failed write
// leaves the old content in place.
std::string write_replacing(const fs::path& target, const uint8_t* data, size_t size) {
  const std::error_code error =
      io::replace_file(target, {reinterpret_cast<const char*>(data), size});
  return error ? "failed to write " + target.string() + ": " + error.message() : std::string{};
}

// Whether the regular file at `target` holds exactly `text`. Packaging writes back the
// thousands of texts an import (or the last packaging) has just written; reading a small file
// costs far less than replacing it.
bool holds_exactly(const fs::path& target, std::string_view text) {
  UniqueFd fd(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) != text.size()) {
    return false;
  }
  std::string held(text.size(), '\0');
  size_t done = 0;
  while (done < held.size()) {
    const ssize_t n = ::read(fd.get(), held.data() + done, held.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  char past = 0;  // a file that grew since fstat is not the same
  return ::read(fd.get(), &past, 1) == 0 && held == text;
}

// One write() call with O_APPEND: concurrent appends of lines never interleave.
std::string append_to(const fs::path& target, const uint8_t* data, size_t size) {
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd.get() < 0) return "failed to open " + target.string() + ": " + errno_text(errno);
  int err = write_error(io::write_all(fd.get(), data, size));
  if (!fd.close() && err == 0) err = errno;
  return err == 0 ? std::string{}
                  : "failed to append to " + target.string() + ": " + errno_text(err);
}

json file_info(const struct stat& st, bool is_symlink) {
  const int64_t mtime_ms =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return json{{"size", static_cast<int64_t>(st.st_size)},
              {"mtime", mtime_ms},
              {"isFile", S_ISREG(st.st_mode)},
              {"isDirectory", S_ISDIR(st.st_mode)},
              {"isSymlink", is_symlink}};
}

json dir_entry(const std::string& name, fs::file_type type) {
  return json{{"name", name},
              {"isDirectory", type == fs::file_type::directory},
              {"isFile", type == fs::file_type::regular},
              {"isSymlink", type == fs::file_type::symlink}};
}

struct NamedEntry {
  std::string name;
  fs::file_type type;
};

// The entries of the folder open at `dir_fd`, sorted by name so listings do not depend on the
// file system's order: names and types from the directory stream, with a stat only where the
// file system gives no type.
std::optional<std::vector<NamedEntry>> read_folder_at(int dir_fd, const fs::path& dir,
                                                      std::string& error) {
  const int own = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  DIR* stream = own < 0 ? nullptr : ::fdopendir(own);
  if (stream == nullptr) {
    error = "failed to read directory " + dir.string() + ": " + errno_text(errno);
    if (own >= 0) ::close(own);
    return std::nullopt;
  }
  std::vector<NamedEntry> entries;
  errno = 0;
  while (const dirent* item = ::readdir(stream)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    fs::file_type type = fs::file_type::unknown;
    unsigned char kind = item->d_type;
    if (kind == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dir_fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        kind = S_ISDIR(st.st_mode)   ? DT_DIR
               : S_ISREG(st.st_mode) ? DT_REG
               : S_ISLNK(st.st_mode) ? DT_LNK
                                     : DT_UNKNOWN;
      }
    }
    if (kind == DT_DIR) type = fs::file_type::directory;
    if (kind == DT_REG) type = fs::file_type::regular;
    if (kind == DT_LNK) type = fs::file_type::symlink;
    entries.push_back({std::string(name), type});
    errno = 0;
  }
  const int read_errno = errno;
  ::closedir(stream);
  if (read_errno != 0) {
    error = "failed to read directory " + dir.string() + ": " + errno_text(read_errno);
    return std::nullopt;
  }
  std::sort(entries.begin(), entries.end(),
            [](const NamedEntry& a, const NamedEntry& b) { return a.name < b.name; });
  return entries;
}

// The folder at `dir` opened for listing, or -1 with `error` set.
int open_folder(const fs::path& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = "failed to read directory " + dir.string() + ": " + errno_text(errno);
  return fd;
}

// Depth first, a folder before its content; symlinked folders are listed, never entered.
// `visit(dir_fd, entry, relative)` sees each entry, with the descriptor of its folder. Each
// folder is opened relative to its parent's descriptor: a world holds thousands of files, and
// walking every path from the root again cost most of the listing.
template <typename Visit>
bool walk_tree(int dir_fd, const fs::path& dir, const std::string& prefix, Visit& visit,
               std::string& error) {
  const auto entries = read_folder_at(dir_fd, dir, error);
  if (!entries) return false;
  for (const auto& entry : *entries) {
    const std::string relative = prefix.empty() ? entry.name : prefix + "/" + entry.name;
    visit(dir_fd, entry, relative);
    if (entry.type != fs::file_type::directory) continue;
    UniqueFd child(
        ::openat(dir_fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child.get() < 0) {
      error = "failed to read directory " + (dir / entry.name).string() + ": " + errno_text(errno);
      return false;
    }
    if (!walk_tree(child.get(), dir / entry.name, relative, visit, error)) return false;
  }
  return true;
}

// The walk of the folder at `dir` from its root, or false with `error` set.
template <typename Visit>
bool walk_folder(const fs::path& dir, Visit visit, std::string& error) {
  UniqueFd root(open_folder(dir, error));
  return root.get() >= 0 && walk_tree(root.get(), dir, "", visit, error);
}

class WriteHandles {
 public:
  uint32_t add(UniqueFd fd) {
    std::lock_guard lock(mutex_);
    const uint32_t rid = next_++;
    handles_.emplace(rid, std::make_shared<Handle>(std::move(fd)));
    return rid;
  }
  std::string write(uint32_t rid, const std::vector<uint8_t>& bytes) {
    auto handle = find(rid);
    if (!handle) return "unknown resource id " + std::to_string(rid);
    std::lock_guard lock(handle->mutex);  // pieces of one handle are written in order
    const int err = write_error(io::write_all(handle->fd.get(), bytes.data(), bytes.size()));
    return err == 0 ? std::string{}
                    : "failed to write resource " + std::to_string(rid) + ": " + errno_text(err);
  }
  std::string close(uint32_t rid) {
    std::shared_ptr<Handle> handle;
    {
      std::lock_guard lock(mutex_);
      const auto it = handles_.find(rid);
      if (it == handles_.end()) return "unknown resource id " + std::to_string(rid);
      handle = std::move(it->second);
      handles_.erase(it);
    }
    std::lock_guard lock(handle->mutex);
    if (!handle->fd.close()) {
      return "failed to close resource " + std::to_string(rid) + ": " + errno_text(errno);
    }
    return {};
  }

 private:
  struct Handle {
    explicit Handle(UniqueFd f) : fd(std::move(f)) {}
    std::mutex mutex;
    UniqueFd fd;
  };
  std::shared_ptr<Handle> find(uint32_t rid) {
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(rid);
    return it == handles_.end() ? nullptr : it->second;
  }
  std::mutex mutex_;
  std::map<uint32_t, std::shared_ptr<Handle>> handles_;
  uint32_t next_ = 1;
};

// The files this service wrote or moved into place last, as it left them (device, inode, size,
// modification time). A write that keeps spans of the file it replaces may do so only while
// that file is still exactly the one this service left: the page knows what it wrote, but a
// file changed since, by the app or by anything else, is another one (but for a rewrite in
// place to the same size within one tick of the file system's clock).
class WrittenFiles {
 public:
  void note(const fs::path& path) {
    struct stat st {};
    std::lock_guard lock(mutex_);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      stamps_.erase(path.string());
      return;
    }
    if (stamps_.size() >= kMaxFiles) stamps_.clear();  // the app rewrites a few files often
    stamps_[path.string()] = io::FileStamp::of(st);
  }

  // Whether `st` (of the file now at `path`) is the file noted there last.
  bool still_as_noted(const fs::path& path, const struct stat& st) const {
    std::lock_guard lock(mutex_);
    const auto it = stamps_.find(path.string());
    return it != stamps_.end() && S_ISREG(st.st_mode) && it->second == io::FileStamp::of(st);
  }

 private:
  static constexpr size_t kMaxFiles = 256;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, io::FileStamp> stamps_;
};

class FsService {
 public:
  explicit FsService(FsServiceOptions options) : options_(std::move(options)) {
    if (!options_.grants) options_.grants = &commands::path_grants();
  }

  // What the checks of one request's paths share: the scope's folders ($APPDATA and the
  // others), worked out once since that resolves each on disk, and the resolved form of each
  // folder met, so that a batch of files in a few folders resolves each folder once.
  struct PathChecks {
    ScopeRoots roots;
    std::unordered_map<std::string, fs::path> folders;
  };
  PathChecks path_checks() const {
    return PathChecks{options_.roots ? options_.roots() : ScopeRoots{}, {}};
  }

  // The request's path argument, made absolute, normalised and checked for `access`.
  Checked resolve(const IpcRequest& request, std::string_view key, Access access,
                  Follow follow) const {
    const auto raw = string_arg(request, key);
    if (!raw) return Checked::fail(invalid_args(request, key, "expected a non-empty path"));
    PathChecks checks = path_checks();
    return resolve_path(request, key, *raw, access, follow, checks);
  }

  // The same for one path of a list argument `key` (the batch operations), sharing `checks`
  // with the request's other paths.
  Checked resolve_path(const IpcRequest& request, std::string_view key, const std::string& raw_path,
                       Access access, Follow follow, PathChecks& checks) const {
    const std::string* raw = &raw_path;
    if (raw->empty()) return Checked::fail(invalid_args(request, key, "expected a non-empty path"));
    if (io::holds_nul(*raw)) {
      return Checked::fail(invalid_args(request, key, "the path contains a NUL character"));
    }
    fs::path path(*raw);
    if (path.is_relative()) {
      const auto base_name = optional_string_arg(request, "baseDir");
      if (!base_name) return Checked::fail(invalid_args(request, "baseDir", "expected a string"));
      if (base_name->empty()) {
        return Checked::fail("relative path \"" + *raw + "\" needs a baseDir (" + request.name +
                             ")");
      }
      const auto base = options_.base_dir ? options_.base_dir(*base_name) : std::nullopt;
      if (!base)
        return Checked::fail(invalid_args(request, "baseDir", "unknown folder " + *base_name));
      path = *base / path;
    }
    const fs::path normal =
        follow == Follow::Yes ? followed(path, checks.folders) : unfollowed(path);
    if (!allowed(normal, access, checks.roots)) {
      return Checked::fail("path \"" + normal.string() +
                           "\" is not allowed by the file-system scope" +
                           (access == Access::Write ? " for writing" : ""));
    }
    return Checked::success(normal);
  }

  WriteHandles& handles() { return handles_; }
  WrittenFiles& written() { return written_; }

 private:
  // io::normalize_path(path), links followed. A name in a folder resolved before is that
  // folder's resolved form and the name, as normalize_path resolves it, unless the name is a
  // symbolic link: one lstat instead of a resolution of every component.
  static fs::path followed(const fs::path& path,
                           std::unordered_map<std::string, fs::path>& folders) {
    const fs::path name = path.filename();
    if (!path.is_absolute() || name.empty() || name == "." || name == "..") {
      return io::normalize_path(path);
    }
    const fs::path parent = path.parent_path();
    auto folder = folders.find(parent.native());
    if (folder == folders.end()) {
      folder = folders.emplace(parent.native(), io::normalize_path(parent)).first;
    }
    if (folder->second.empty()) return io::normalize_path(path);
    fs::path normal = folder->second / name;
    struct stat st {};
    if (::lstat(normal.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return io::normalize_path(path);
    return normal;
  }

  // The path of a link itself (links not followed): its folder resolved, its last name kept.
  static fs::path unfollowed(fs::path path) {
    while (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return io::normalize_path(path);
    return io::normalize_path(path.parent_path()) / name;
  }

  bool allowed(const fs::path& normal, Access access, const ScopeRoots& roots) const {
    if (scope_allows(options_.patterns, roots, normal)) return true;
    // The archive path picked in a save dialog may be written and read back; paths picked in
    // an open dialog are for reading only.
    if (options_.grants->is_save_target(normal)) return true;
    return access == Access::Read && options_.grants->is_readable(normal);
  }

  FsServiceOptions options_;
  WriteHandles handles_;
  WrittenFiles written_;
};

using Service = std::shared_ptr<FsService>;

void add(channel::CommandTable& table, const Service& service, const std::string& operation,
         std::function<IpcResponse(FsService&, const IpcRequest&)> body) {
  table.add_service("fs", operation, RunOn::Worker, Grant::MainWindow,
                    answer_at_once([service, body = std::move(body)](const IpcRequest& request) {
                      return body(*service, request);
                    }));
}

IpcResponse read_whole_file(const fs::path& path, std::vector<uint8_t>& out) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    return IpcResponse::fail("failed to open " + path.string() + ": " + errno_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return IpcResponse::fail("failed to read " + path.string() + ": it is a directory");
  }
  out.reserve(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return IpcResponse::fail("failed to read " + path.string() + ": " + errno_text(errno));
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return IpcResponse::json(nullptr);
}

IpcResponse write_bytes(const IpcRequest& request, const fs::path& path, const uint8_t* data,
                        size_t size) {
  const auto append = bool_arg(request, "append", false);
  if (!append) return IpcResponse::fail(invalid_args(request, "append", "expected a boolean"));
  const std::string error =
      *append ? append_to(path, data, size) : write_replacing(path, data, size);
  return error.empty() ? IpcResponse::json(nullptr) : IpcResponse::fail(error);
}

// Copies `length` bytes of `from` at `offset` to the end of `to`.
bool copy_span(int from, uint64_t offset, uint64_t length, int to) {
  std::vector<char> buffer(std::min<uint64_t>(length, uint64_t{1} << 20));
  while (length > 0) {
    const ssize_t n = ::pread(from, buffer.data(), std::min<uint64_t>(length, buffer.size()),
                              static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!io::write_all(to, std::string_view(buffer.data(), static_cast<size_t>(n)))) return false;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint64_t>(n);
  }
  return true;
}

// write_file with {spans: [[source, offset, length], ...], fileSize}: the new content is the
// spans in order, each `length` bytes at `offset` of the body (source 0) or of the file at
// `path` as it is now (source 1). A project of MBs saved again after a small change then sends
// the change, not the MBs. The file must be the one this service wrote or moved there last,
// unchanged since (WrittenFiles), and of the `fileSize` the page knows it to have (the page
// knows what its own last write of the path held); otherwise, or with a span out of bounds,
// nothing is written and the page sends the whole content. The file is replaced in one step,
// as write_file replaces it.
IpcResponse write_keeping(FsService& service, const IpcRequest& request, const fs::path& path) {
  struct Span {
    bool from_file;
    uint64_t offset;
    uint64_t length;
  };
  const auto bad = [&] {
    return IpcResponse::fail(
        invalid_args(request, "spans", "expected a list of [source 0 or 1, offset, length]"));
  };
  const auto& list = request.args.at("spans");
  if (!list.is_array()) return bad();
  std::vector<Span> spans;
  for (const auto& item : list) {
    if (!item.is_array() || item.size() != 3) return bad();
    for (const auto& number : item)
      if (!number.is_number_integer() || number.get<int64_t>() < 0) return bad();
    const uint64_t source = item[0].get<uint64_t>();
    if (source > 1) return bad();
    spans.push_back({source == 1, item[1].get<uint64_t>(), item[2].get<uint64_t>()});
  }
  const auto file_size = request.args.find("fileSize");
  if (file_size == request.args.end() || !file_size->is_number_integer())
    return IpcResponse::fail(
        invalid_args(request, "fileSize", "expected the size of the file the spans keep"));
  const std::string refused = "the file " + path.string() + " is no longer the one written last";
  UniqueFd old(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (old.get() < 0 || ::fstat(old.get(), &st) != 0 ||
      !service.written().still_as_noted(path, st) ||
      file_size->get<int64_t>() != static_cast<int64_t>(st.st_size))
    return IpcResponse::fail(refused);
  for (const auto& span : spans) {
    const uint64_t size = span.from_file ? static_cast<uint64_t>(st.st_size) : request.body.size();
    if (span.offset > size || span.length > size - span.offset) return bad();
  }
  std::error_code error;
  auto file = io::ReplacingFile::create(path, error);
  if (!file) return IpcResponse::fail("failed to write " + path.string() + ": " + error.message());
  const auto* body = reinterpret_cast<const char*>(request.body.data());
  for (const auto& span : spans) {
    const bool ok =
        span.from_file
            ? copy_span(old.get(), span.offset, span.length, file->fd())
            : io::write_all(file->fd(), std::string_view(body + span.offset, span.length));
    if (!ok)
      return IpcResponse::fail("failed to write " + path.string() + ": " + errno_text(errno));
  }
  error = file->commit();
  if (error) return IpcResponse::fail("failed to write " + path.string() + ": " + error.message());
  service.written().note(path);
  return IpcResponse::json(nullptr);
}

std::optional<uint32_t> rid_arg(const IpcRequest& request) {
  const auto it = request.args.find("rid");
  if (it == request.args.end() || !it->is_number_unsigned()) return std::nullopt;
  const auto value = it->get<uint64_t>();
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

IpcResponse open_handle(FsService& service, const fs::path& path, int flags) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0)
    return IpcResponse::fail("failed to open " + path.string() + ": " + errno_text(errno));
  return IpcResponse::json(service.handles().add(std::move(fd)));
}

// The walk of the request's folder as a JSON list: `add(out, dir_fd, entry, path)` puts what
// it takes of each entry into `out`.
template <typename Add>
IpcResponse folder_listing(FsService& fs_, const IpcRequest& r, Add add) {
  const auto c = fs_.resolve(r, "path", Access::Read, Follow::Yes);
  if (!c.ok()) return IpcResponse::fail(c.error());
  json out = json::array();
  std::string error;
  const auto visit = [&](int dir_fd, const NamedEntry& entry, const std::string& path) {
    add(out, dir_fd, entry, path);
  };
  if (!walk_folder(c.value(), visit, error)) return IpcResponse::fail(error);
  return IpcResponse::json(std::move(out));
}

void register_operations(channel::CommandTable& table, const Service& s) {
  add(table, s, "exists", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Read, Follow::No);
    if (!c.ok()) return IpcResponse::fail(c.error());
    struct stat st {};
    return IpcResponse::json(::lstat(c.value().c_str(), &st) == 0);
  });

  add(table, s, "read_file", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Read, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    std::vector<uint8_t> bytes;
    auto result = read_whole_file(c.value(), bytes);
    if (result.kind == IpcResponse::Kind::Error) return result;
    return IpcResponse::raw(std::move(bytes));
  });

  add(table, s, "read_text_file", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Read, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    std::vector<uint8_t> bytes;
    auto result = read_whole_file(c.value(), bytes);
    if (result.kind == IpcResponse::Kind::Error) return result;
    return IpcResponse::json(
        to_valid_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  });

  // Many small files in one call (an import reads a pack's texts): each path is checked as
  // read_file checks it; the answer is a channel::BatchAnswer (a refused or unreadable file is
  // a failed item, files past the 64 MiB budget are deferred).
  add(table, s, "read_files", [](FsService& fs_, const IpcRequest& r) {
    const auto it = r.args.find("paths");
    if (it == r.args.end() || !it->is_array())
      return IpcResponse::fail(invalid_args(r, "paths", "expected a list of paths"));
    channel::BatchAnswer answer(kBatchReadBudget);
    FsService::PathChecks checks = fs_.path_checks();
    for (const auto& item : *it) {
      if (!item.is_string()) {
        answer.add_failed("expected a path");
        continue;
      }
      const auto c =
          fs_.resolve_path(r, "paths", item.get<std::string>(), Access::Read, Follow::Yes, checks);
      if (!c.ok()) {
        answer.add_failed(c.error());
        continue;
      }
      std::vector<uint8_t> bytes;
      const auto read = read_whole_file(c.value(), bytes);
      if (read.kind == IpcResponse::Kind::Error) {
        answer.add_failed(read.error);
      } else if (!answer.fits(bytes.size())) {
        answer.add_deferred();
      } else {
        answer.add_bytes(bytes.data(), bytes.size());
      }
    }
    return IpcResponse::raw(answer.take());
  });

  // Many small text files in one call (packaging writes a pack's texts): {files: [{path,
  // contents}]}; each path is checked as write_text_file checks it and each file replaced in one
  // step, unless it already holds exactly these contents. Answers a list with, per file, null or
  // the reason it was not written.
  add(table, s, "write_text_files", [](FsService& fs_, const IpcRequest& r) {
    const auto it = r.args.find("files");
    if (it == r.args.end() || !it->is_array())
      return IpcResponse::fail(invalid_args(r, "files", "expected a list of files"));
    json outcomes = json::array();
    FsService::PathChecks checks = fs_.path_checks();
    for (const auto& file : *it) {
      const auto path = file.is_object() ? file.find("path") : file.end();
      const auto contents = file.is_object() ? file.find("contents") : file.end();
      if (path == file.end() || !path->is_string() || contents == file.end() ||
          !contents->is_string()) {
        outcomes.push_back("expected {path, contents} strings");
        continue;
      }
      const auto c = fs_.resolve_path(r, "files", path->get<std::string>(), Access::Write,
                                      Follow::Yes, checks);
      if (!c.ok()) {
        outcomes.push_back(c.error());
        continue;
      }
      const auto& text = contents->get_ref<const std::string&>();
      if (holds_exactly(c.value(), text)) {
        outcomes.push_back(nullptr);
        continue;
      }
      const std::string error =
          write_replacing(c.value(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
      outcomes.push_back(error.empty() ? json(nullptr) : json(error));
    }
    return IpcResponse::json(std::move(outcomes));
  });

  add(table, s, "write_file", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    if (!r.has_body) return IpcResponse::fail(invalid_args(r, "body", "expected the file's bytes"));
    if (r.args.contains("spans")) return write_keeping(fs_, r, c.value());
    auto written = write_bytes(r, c.value(), r.body.data(), r.body.size());
    if (written.kind != IpcResponse::Kind::Error) fs_.written().note(c.value());
    return written;
  });

  // A JSON file the page sends compact ({path, indent} and the text as the body): laid out with
  // `indent` spaces per level (json_layout.h) and replaced in one step. Text that is not compact
  // JSON is refused, so the file is never written half laid out.
  //
  // With {memberKey, memberFile, memberSize} the body is an object without that member, and the
  // member's compact text is the file's (the session beside the project file its save has just
  // written): the member goes last. The file must be readable, hold `memberSize` bytes and be
  // compact JSON, or nothing is written and the page sends the whole text instead.
  add(table, s, "write_json_file", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    const auto it = r.args.find("indent");
    if (it == r.args.end() || !it->is_number_integer() || it->get<int64_t>() < 0 ||
        it->get<int64_t>() > kMaxJsonIndent)
      return IpcResponse::fail(invalid_args(r, "indent", "expected a number of spaces up to 10"));
    if (!r.has_body) return IpcResponse::fail(invalid_args(r, "body", "expected the JSON text"));
    const std::string target = c.value().string();
    const std::string_view compact(reinterpret_cast<const char*>(r.body.data()), r.body.size());
    if (!is_json(compact)) return IpcResponse::fail("the text for " + target + " is not JSON");

    std::vector<std::string_view> pieces{compact};
    std::string member_key;
    std::vector<uint8_t> member;
    if (r.args.contains("memberKey")) {
      const auto key = string_arg(r, "memberKey");
      if (!key || !plain_member_key(*key))
        return IpcResponse::fail(invalid_args(r, "memberKey", "expected a plain member name"));
      const auto size = r.args.find("memberSize");
      if (size == r.args.end() || !size->is_number_unsigned())
        return IpcResponse::fail(invalid_args(r, "memberSize", "expected a size in bytes"));
      const auto file = fs_.resolve(r, "memberFile", Access::Read, Follow::Yes);
      if (!file.ok()) return IpcResponse::fail(file.error());
      if (compact.size() < 2 || compact.front() != '{' || compact.back() != '}')
        return IpcResponse::fail("the text for " + target + " is not an object");
      const auto read = read_whole_file(file.value(), member);
      if (read.kind == IpcResponse::Kind::Error) return read;
      const std::string_view member_text(reinterpret_cast<const char*>(member.data()),
                                         member.size());
      const std::string member_refusal =
          "the member file " + file.value().string() + " no longer holds the text to embed";
      if (member.size() != size->get<uint64_t>()) return IpcResponse::fail(member_refusal);
      // The file may have changed since the page wrote it: its whole text is checked before it
      // goes into the session (a few ms for a project of MBs).
      if (!is_json(member_text)) return IpcResponse::fail(member_refusal);
      member_key = (compact.size() > 2 ? ",\"" : "\"") + *key + "\":";
      pieces = {compact.substr(0, compact.size() - 1), member_key, member_text, "}"};
    }

    std::error_code error;
    auto file = io::ReplacingFile::create(c.value(), error);
    if (!file) return IpcResponse::fail("failed to write " + target + ": " + error.message());
    int write_errno = 0;
    JsonLayout layout(static_cast<int>(it->get<int64_t>()), [&](std::string_view piece) {
      if (io::write_all(file->fd(), piece)) return true;
      write_errno = errno;
      return false;
    });
    bool laid_out = true;
    for (const auto piece : pieces) laid_out = laid_out && layout.feed(piece);
    laid_out = laid_out && layout.finish();
    if (write_errno != 0)
      return IpcResponse::fail("failed to write " + target + ": " + errno_text(write_errno));
    if (!laid_out) return IpcResponse::fail("the text for " + target + " is not compact JSON");
    error = file->commit();
    return error ? IpcResponse::fail("failed to write " + target + ": " + error.message())
                 : IpcResponse::json(nullptr);
  });

  add(table, s, "write_text_file", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    const auto contents = string_arg(r, "contents");
    if (!contents) return IpcResponse::fail(invalid_args(r, "contents", "expected a string"));
    return write_bytes(r, c.value(), reinterpret_cast<const uint8_t*>(contents->data()),
                       contents->size());
  });

  add(table, s, "create", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    return open_handle(fs_, c.value(), O_WRONLY | O_CREAT | O_TRUNC);
  });

  add(table, s, "open", [](FsService& fs_, const IpcRequest& r) {
    const auto write = bool_arg(r, "write", false);
    const auto append = bool_arg(r, "append", false);
    const auto create = bool_arg(r, "create", false);
    const auto truncate = bool_arg(r, "truncate", false);
    if (!write || !append || !create || !truncate) {
      return IpcResponse::fail(invalid_args(r, "options",
                                            "write, append, create and truncate "
                                            "must be booleans"));
    }
    if (!*write && !*append) {
      return IpcResponse::fail("plugin:fs|open only opens files for writing; use read_file");
    }
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    int flags = O_WRONLY;
    if (*append) flags |= O_APPEND;
    if (*create) flags |= O_CREAT;
    if (*truncate) flags |= O_TRUNC;
    return open_handle(fs_, c.value(), flags);
  });

  add(table, s, "write", [](FsService& fs_, const IpcRequest& r) {
    const auto rid = rid_arg(r);
    if (!rid) return IpcResponse::fail(invalid_args(r, "rid", "expected a resource id"));
    if (!r.has_body)
      return IpcResponse::fail(invalid_args(r, "body", "expected the bytes to write"));
    const std::string error = fs_.handles().write(*rid, r.body);
    return error.empty() ? IpcResponse::json(r.body.size()) : IpcResponse::fail(error);
  });

  table.add_service(
      "resources", "close", RunOn::Worker, Grant::MainWindow,
      [s](const IpcRequest& r, IpcReply reply) {
        const auto rid = rid_arg(r);
        if (!rid) return reply(IpcResponse::fail(invalid_args(r, "rid", "expected a resource id")));
        const std::string error = s->handles().close(*rid);
        reply(error.empty() ? IpcResponse::json(nullptr) : IpcResponse::fail(error));
      });

  add(table, s, "mkdir", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    const auto recursive = bool_arg(r, "recursive", false);
    if (!recursive) return IpcResponse::fail(invalid_args(r, "recursive", "expected a boolean"));
    std::error_code ec;
    if (*recursive) {
      fs::create_directories(c.value(), ec);
    } else if (!fs::create_directory(c.value(), ec) && !ec) {
      ec = std::make_error_code(std::errc::file_exists);
    }
    if (ec)
      return IpcResponse::fail("failed to create directory " + c.value().string() + ": " +
                               ec.message());
    return IpcResponse::json(nullptr);
  });

  add(table, s, "read_dir", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Read, Follow::Yes);
    if (!c.ok()) return IpcResponse::fail(c.error());
    std::string error;
    UniqueFd folder(open_folder(c.value(), error));
    const auto entries =
        folder.get() < 0 ? std::nullopt : read_folder_at(folder.get(), c.value(), error);
    if (!entries) return IpcResponse::fail(error);
    json out = json::array();
    for (const auto& entry : *entries) out.push_back(dir_entry(entry.name, entry.type));
    return IpcResponse::json(std::move(out));
  });

  add(table, s, "read_dir_recursive", [](FsService& fs_, const IpcRequest& r) {
    return folder_listing(
        fs_, r, [](json& out, int dir_fd, const NamedEntry& entry, const std::string& path) {
          json item = dir_entry(entry.name, entry.type);
          struct stat st {};
          const bool sized = entry.type == fs::file_type::regular &&
                             ::fstatat(dir_fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
          item["path"] = path;
          item["size"] = sized ? static_cast<uint64_t>(st.st_size) : 0;
          out.push_back(std::move(item));
        });
  });

  // The files of read_dir_recursive's listing (its regular files, in its order) as paths
  // relative to the folder: what an import needs of a world's thousands of entries, in a
  // fraction of the answer.
  add(table, s, "read_dir_files", [](FsService& fs_, const IpcRequest& r) {
    return folder_listing(fs_, r,
                          [](json& out, int, const NamedEntry& entry, const std::string& path) {
                            if (entry.type == fs::file_type::regular) out.push_back(path);
                          });
  });

  for (const bool follow : {true, false}) {
    add(table, s, follow ? "stat" : "lstat", [follow](FsService& fs_, const IpcRequest& r) {
      const auto c = fs_.resolve(r, "path", Access::Read, follow ? Follow::Yes : Follow::No);
      if (!c.ok()) return IpcResponse::fail(c.error());
      struct stat st {};
      if ((follow ? ::stat(c.value().c_str(), &st) : ::lstat(c.value().c_str(), &st)) != 0) {
        return IpcResponse::fail("failed to stat " + c.value().string() + ": " + errno_text(errno));
      }
      return IpcResponse::json(file_info(st, S_ISLNK(st.st_mode)));
    });
  }

  add(table, s, "remove", [](FsService& fs_, const IpcRequest& r) {
    const auto c = fs_.resolve(r, "path", Access::Write, Follow::No);
    if (!c.ok()) return IpcResponse::fail(c.error());
    const auto recursive = bool_arg(r, "recursive", false);
    if (!recursive) return IpcResponse::fail(invalid_args(r, "recursive", "expected a boolean"));
    std::error_code ec;
    // remove_all deletes symlinks themselves and never follows them out of the folder.
    const bool removed = *recursive ? fs::remove_all(c.value(), ec) > 0 : fs::remove(c.value(), ec);
    if (!ec && !removed) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec)
      return IpcResponse::fail("failed to remove " + c.value().string() + ": " + ec.message());
    return IpcResponse::json(nullptr);
  });

  add(table, s, "rename", [](FsService& fs_, const IpcRequest& r) {
    const auto from = fs_.resolve(r, "oldPath", Access::Write, Follow::No);
    if (!from.ok()) return IpcResponse::fail(from.error());
    const auto to = fs_.resolve(r, "newPath", Access::Write, Follow::No);
    if (!to.ok()) return IpcResponse::fail(to.error());
    if (::rename(from.value().c_str(), to.value().c_str()) != 0) {
      return IpcResponse::fail("failed to rename " + from.value().string() + " to " +
                               to.value().string() + ": " + errno_text(errno));
    }
    // A file put together beside its target (the page's large writes) is written once moved.
    fs_.written().note(to.value());
    return IpcResponse::json(nullptr);
  });

  add(table, s, "copy_file", [](FsService& fs_, const IpcRequest& r) {
    const auto from = fs_.resolve(r, "fromPath", Access::Read, Follow::Yes);
    if (!from.ok()) return IpcResponse::fail(from.error());
    const auto to = fs_.resolve(r, "toPath", Access::Write, Follow::Yes);
    if (!to.ok()) return IpcResponse::fail(to.error());
    std::error_code ec;
    fs::copy_file(from.value(), to.value(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      return IpcResponse::fail("failed to copy " + from.value().string() + " to " +
                               to.value().string() + ": " + ec.message());
    }
    return IpcResponse::json(nullptr);
  });
}

std::optional<fs::path> home_folder() {
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::nullopt;
  return fs::path(home);
}

}  // namespace

FsServiceOptions fs_options_from_environment() {
  FsServiceOptions options;
  options.roots = [] {
    ScopeRoots roots;
    if (const auto data = resolve_app_data_dir()) {
      roots.app_data = io::normalize_path(*data);
      roots.app_local_data = roots.app_data;  // one folder on Linux
    }
    if (auto download = resolve_download_dir()) {
      const auto home = home_folder();
      if (home && io::normalize_path(*download) == io::normalize_path(*home))
        download = *home / "Downloads";
      roots.download = io::normalize_path(*download);
    }
    return roots;
  };
  options.base_dir = [](const std::string& name) -> std::optional<fs::path> {
    if (name == "AppData" || name == "AppLocalData") return resolve_app_data_dir();
    if (name == "Download") return resolve_download_dir();
    return std::nullopt;
  };
  return options;
}

void register_fs_service(channel::CommandTable& table, FsServiceOptions options) {
  register_operations(table, std::make_shared<FsService>(std::move(options)));
}

}  // namespace stowmark::shell::services
