/*
 * Passes envelopes from callers to one detached worker through a mutex-guarded queue. The worker
 * posts them oldest first, and two running totals let flush wait for what was queued before it.
 * Transport and worker share ownership of the state, so it lasts until both have let go.
 */
#include "crash/transport.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "base/version.h"
#include "net/http.h"

namespace stowmark::crash {

struct Transport::State {
  TransportOptions options;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::string> queue;
  uint64_t queued_total = 0;
  uint64_t done_total = 0;
  bool stopping = false;
};

namespace {

void deliver(const TransportOptions& options, std::string envelope) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = options.dsn.envelope_url();
  request.body = std::move(envelope);
  request.timeout = options.request_timeout;
  request.headers = {
      {"Content-Type", "application/x-sentry-envelope"},
      {"X-Sentry-Auth", options.dsn.auth_header(std::string("stowmark.native/") + app::kVersion)}};
  request.proxy = options.dsn.scheme == "https" ? options.https_proxy : options.http_proxy;
  // The answer does not matter: a report that cannot be delivered is dropped.
  (void)net::http_send(request);
}

// Owns a reference to the state so an abandoned transfer at exit touches no freed memory.
void run(std::shared_ptr<Transport::State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    // The condition is checked before sleeping, so an envelope queued before the worker got here
    // is not missed.
    state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    if (state->queue.empty()) return;  // stopping with nothing left
    std::string envelope = std::move(state->queue.front());
    state->queue.pop_front();
    // The mutex is released during the transfer; otherwise send would block for as long as the
    // request takes.
    lock.unlock();
    deliver(state->options, std::move(envelope));
    lock.lock();
    ++state->done_total;
    state->idle.notify_all();
  }
}

}  // namespace

Transport::Transport(TransportOptions options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  std::thread(run, state_).detach();
}

Transport::~Transport() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  // Envelopes still waiting are discarded, so a caller that wants them delivered must flush first.
  state_->queue.clear();
  state_->wake.notify_all();
}

bool Transport::send(std::string envelope) {
  std::lock_guard lock(state_->mutex);
  // The envelope being transferred has already left the queue and does not count: with a bound of
  // 64, 65 can be pending.
  if (state_->stopping || state_->queue.size() >= state_->options.max_queued) return false;
  state_->queue.push_back(std::move(envelope));
  ++state_->queued_total;
  state_->wake.notify_one();
  return true;
}

bool Transport::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  // The target is fixed on entry: with 5 queued and 3 done it waits for done to reach 5, and a
  // sixth envelope does not prolong the wait. Failed deliveries count as done.
  const uint64_t target = state_->queued_total;
  return state_->idle.wait_for(lock, timeout, [&] { return state_->done_total >= target; });
}

std::string proxy_from_environment(std::string_view scheme) {
  const char* names[2] = {"HTTP_PROXY", "http_proxy"};
  if (scheme == "https") {
    names[0] = "HTTPS_PROXY";
    names[1] = "https_proxy";
  }
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the lower-case name is tried next.
    if (value && *value) return value;
  }
  return {};
}

}  // namespace stowmark::crash
