// The page's progress bars for long archive jobs: the "archive-progress" event with
// {"operation": "extract" | "copy" | "pack-archive" | "package", "target": <the job's target as
// the page gave it>, "done": bytes, "total": bytes}.
//
// The archive routines report after every file (and every MiB of a large one); the page needs
// far fewer events, and each crosses to the main loop and redraws a bar in a web view that
// paints without a GPU while the job needs the CPU, so they are thinned out to one per interval,
// four a second by default (the first report goes at once). A job that succeeds ends with one event
// whose done equals its total, whatever was thinned out before; a failed job sends no final event.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "archive/progress.h"

namespace stowmark::commands {

inline constexpr const char* kArchiveProgressEvent = "archive-progress";

class ProgressEvents {
 public:
  using Emit = std::function<void(const std::string& event, const nlohmann::json& payload)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `emit` may be empty (no page listens): then nothing is sent.
  ProgressEvents(Emit emit, std::string operation, std::string target,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(250),
                 Clock clock = std::chrono::steady_clock::now);

  // The callback to hand to the routine; empty when nothing would be sent. It must not outlive
  // this object.
  archive::Progress callback();

  // Called once the routine returned: on success the final event (done == total).
  void finish(bool success);

 private:
  void report(uint64_t done, uint64_t total);
  void send(uint64_t done, uint64_t total);

  Emit emit_;
  std::string operation_;
  std::string target_;
  std::chrono::milliseconds interval_;
  Clock clock_;
  std::mutex mutex_;
  bool sent_any_ = false;
  std::chrono::steady_clock::time_point last_sent_{};
  uint64_t done_ = 0;
  uint64_t total_ = 0;
};

}  // namespace stowmark::commands
