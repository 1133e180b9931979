/*
 * Passes host events to the installed sink on the main thread, directly when the caller is already
 * there and through run_on_main otherwise.
 */
#include "shell/events.h"

#include "shell/main_thread.h"

namespace stowmark::shell {
namespace {
EventSink& sink() {
  static EventSink s;
  return s;
}
}  // namespace

void set_event_sink(EventSink s) { sink() = std::move(s); }

void emit_event(const std::string& event, const nlohmann::json& payload) {
  // Holds copies of both arguments, because the closure may run after the caller has returned. The
  // sink is looked up at delivery, so one removed meanwhile is not called.
  auto deliver = [event, payload] {
    if (sink()) sink()(event, payload);
  };
  if (on_main_thread()) {
    deliver();
  } else {
    run_on_main(std::move(deliver));
  }
}

}  // namespace stowmark::shell
