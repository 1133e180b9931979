// Sends serialized envelopes to the endpoint from one background thread, so capturing an
// event never waits for the network. The queue is bounded: when the endpoint is slow or
// unreachable, the newest reports beyond the bound are dropped rather than piling up.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "crash/dsn.h"

namespace stowmark::crash {

struct TransportOptions {
  Dsn dsn;
  std::string http_proxy;   // for http endpoints; empty: none
  std::string https_proxy;  // for https endpoints; empty: none
  std::chrono::milliseconds request_timeout{10000};
  size_t max_queued = 64;
};

class Transport {
 public:
  explicit Transport(TransportOptions options);
  ~Transport();  // waits for nothing: an unfinished transfer is abandoned with the process
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // False when the queue is full (the envelope is dropped).
  bool send(std::string envelope);
  // Waits until everything queued so far has been attempted; false on time-out.
  bool flush(std::chrono::milliseconds timeout);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The proxy for an endpoint from the environment: HTTPS_PROXY, else https_proxy, for secure
// endpoints; HTTP_PROXY, else http_proxy, for plain ones. Empty when none is set.
std::string proxy_from_environment(std::string_view scheme);

}  // namespace stowmark::crash
