/*
 * Settles which path a start logs to, without opening it. prepare_log_file creates the folder,
 * derives the name from the start time and measures what already lies there. Only an oversized
 * file sends it to free_keep_name for a spare name, to which the old log is then renamed. The
 * returned path may or may not exist yet.
 */
#include "log/log_file.h"

#include <system_error>

#include "log/log_format.h"

namespace stowmark::log {
namespace fs = std::filesystem;

std::string log_file_name(std::chrono::system_clock::time_point start) {
  return "stowmark-" + file_time_stamp(start) + ".log";
}

namespace {

// The first free "<stem>_<stamp>.log", then "<stem>_<stamp>_2.log" and so on.
std::optional<fs::path> free_keep_name(const fs::path& file, const std::string& stamp) {
  const fs::path folder = file.parent_path();
  const std::string base = file.stem().string() + "_" + stamp;
  for (int n = 1; n < 10000; ++n) {
    const fs::path candidate =
        folder / (n == 1 ? base + ".log" : base + "_" + std::to_string(n) + ".log");
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> prepare_log_file(const fs::path& folder,
                                         std::chrono::system_clock::time_point start,
                                         std::string* error) {
  auto fail = [&](std::string reason) -> std::optional<fs::path> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot create the log folder " + folder.string() + ": " + ec.message());

  const fs::path file = folder / log_file_name(start);
  const auto size = fs::file_size(file, ec);
  // A missing file sets ec and skips this block. A file of exactly 10,000,000 bytes is still
  // appended to.
  if (!ec && size > kLogSizeLimit) {
    // The stamp is the current time, added to the stem: "stowmark-2024-05-01_13-04-05.log" set
    // aside four seconds later becomes "stowmark-2024-05-01_13-04-05_2024-05-01_13-04-09.log".
    const auto kept = free_keep_name(file, file_time_stamp(std::chrono::system_clock::now()));
    if (!kept) return fail("no free name to keep the log file " + file.string());
    fs::rename(file, *kept, ec);
    if (ec) return fail("cannot set aside the log file " + file.string() + ": " + ec.message());
  }
  return file;
}

}  // namespace stowmark::log
