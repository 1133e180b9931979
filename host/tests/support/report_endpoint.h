// A loopback stand-in for the crash-report endpoint: every request is recorded and answered
// 200 with an empty JSON object, whatever its path (the proxy test sends absolute targets).
#pragma once

#include <string>

#include "tests/support/local_http_server.h"

namespace stowmark::test_support {

class ReportEndpoint : public LocalHttpServer {
 public:
  ReportEndpoint() {
    handle([](const Request&) {
      return Response{200, "application/json", "{}", {}, std::nullopt};
    });
  }

  // A report address aimed at this server, with a well-formed public key.
  std::string dsn(const std::string& project = "42") const {
    return "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(port()) + "/" +
           project;
  }
};

}  // namespace stowmark::test_support
