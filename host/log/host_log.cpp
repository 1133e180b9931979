#include "log/host_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "channel/command_table.h"
#include "channel/ipc.h"
#include "io/unique_fd.h"
#include "io/write_all.h"
#include "log/log_file.h"

namespace stowmark::log {
namespace {

struct Sink {
  std::mutex mutex;
  io::UniqueFd fd;
  bool installed = false;
  std::filesystem::path file;
};

Sink& sink() {
  static Sink s;
  return s;
}

// The page's target: its records pass the same threshold and filter as the host's own.
constexpr std::string_view kWebViewTarget = "webview";

}  // namespace

bool init_host_log(const std::filesystem::path& log_folder, std::string* error) {
  const auto start = std::chrono::system_clock::now();
  std::string reason;
  io::UniqueFd fd;
  const auto path = prepare_log_file(log_folder, start, &reason);
  if (path) {
    fd.reset(::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd.valid())
      reason = "cannot open the log file " + path->string() + ": " + std::strerror(errno);
  }
  {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.fd = std::move(fd);
    s.file = s.fd.valid() ? *path : std::filesystem::path();
    s.installed = true;
    if (s.fd.valid()) return true;
  }
  log_warn(reason + "; logging to standard output only");
  if (error) *error = std::move(reason);
  return false;
}

void shutdown_host_log() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.fd.reset();
  s.file.clear();
  s.installed = false;
}

std::filesystem::path host_log_file() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  return s.file;
}

void log_message(Level level, std::string_view message, std::string_view target) {
  if (!is_recorded(level, target)) return;
  const std::string line = format_line(std::chrono::system_clock::now(), level, message);
  Sink& s = sink();
  // One lock around both outputs keeps every line whole and the two outputs in one order.
  std::lock_guard lock(s.mutex);
  if (!s.installed) return;
  // Through stdio so the line stays ordered with what commands print to standard output.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  // A full disk must not take the host down with it: a failed write is dropped.
  if (s.fd.valid()) (void)io::write_all(s.fd.get(), line);
}

void register_log_service(channel::CommandTable& table) {
  table.add_service("log", "log", channel::RunOn::Worker, channel::Grant::MainWindow,
                    [](const channel::IpcRequest& request, channel::IpcReply reply) {
                      const auto& args = request.args;
                      const auto level_it = args.find("level");
                      const auto message_it = args.find("message");
                      std::optional<Level> level;
                      if (level_it != args.end() && level_it->is_number_integer()) {
                        level = level_from_number(level_it->get<long long>());
                      }
                      if (!level || message_it == args.end() || !message_it->is_string()) {
                        reply(channel::IpcResponse::fail(
                            "invalid args for plugin:log|log: expected a level from 1 to 5 and a "
                            "message string"));
                        return;
                      }
                      log_message(*level, message_it->get_ref<const std::string&>(),
                                  kWebViewTarget);
                      reply(channel::IpcResponse::json(nullptr));
                    });
}

}  // namespace stowmark::log
