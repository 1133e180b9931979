/*
 * Turns an archive routine's byte counts into page events. The callback leads to `report`, which
 * updates the counts on each call but sends only when the interval has passed; `finish` ignores
 * the interval.
 */
#include "commands/progress_events.h"

#include <algorithm>
#include <utility>

namespace stowmark::commands {

ProgressEvents::ProgressEvents(Emit emit, std::string operation, std::string target,
                               std::chrono::milliseconds interval, Clock clock)
    : emit_(std::move(emit)),
      operation_(std::move(operation)),
      target_(std::move(target)),
      interval_(interval),
      clock_(std::move(clock)) {}

archive::Progress ProgressEvents::callback() {
  if (!emit_) return nullptr;
  return [this](uint64_t done, uint64_t total) { report(done, total); };
}

void ProgressEvents::report(uint64_t done, uint64_t total) {
  std::lock_guard lock(mutex_);
  // Never backwards, even if a routine's total changed under it.
  done_ = std::max(done_, done);
  // Keeps the total from falling below done: 50 of 100 followed by 30 of 40 becomes 50 of 50.
  total_ = std::max(total, done_);
  const auto now = clock_();
  if (sent_any_ && now - last_sent_ < interval_) return;
  sent_any_ = true;
  last_sent_ = now;
  send(done_, total_);
}

void ProgressEvents::finish(bool success) {
  if (!success || !emit_) return;
  std::lock_guard lock(mutex_);
  done_ = total_;
  send(total_, total_);
}

// Called with `mutex_` held, so `emit_` must not call back into `report` or `finish`.
void ProgressEvents::send(uint64_t done, uint64_t total) {
  emit_(kArchiveProgressEvent,
        {{"operation", operation_}, {"target", target_}, {"done", done}, {"total", total}});
}

}  // namespace stowmark::commands
