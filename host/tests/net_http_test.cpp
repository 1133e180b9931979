// The body limit of every host fetch, against the loopback server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/http.h"
#include "shell/services/http_service.h"
#include "tests/support/local_http_server.h"

namespace stowmark::net {
namespace {

using test_support::LocalHttpServer;
using ::testing::HasSubstr;

// Pins the limit to the byte: 1000 bytes pass and 1001 fail, for both ways of sending and both
// ways of receiving.
TEST(HttpBodyLimit, ALongerBodyFailsTheExchangeWhetherAnnouncedOrNot) {
  LocalHttpServer server;
  ASSERT_TRUE(server.started());
  constexpr uint64_t kLimit = 1000;
  for (const bool announced : {true, false}) {
    LocalHttpServer::Response exact{200, "text/plain", std::string(kLimit, 'a')};
    LocalHttpServer::Response over{200, "text/plain", std::string(kLimit + 1, 'b')};
    // With no length announced, the client can learn that the body is too long only while reading
    // it, so a check of the header alone would not do.
    exact.announce_length = over.announce_length = announced;
    server.respond("/exact", exact);
    server.respond("/over", over);
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(announced ? "announced" : "unannounced") +
                   (streamed ? ", streamed" : ", collected"));
      const auto fetch = [&](const std::string& path, uint64_t* streamed_bytes) {
        HttpRequest request;
        request.url = server.url(path);
        request.max_body = kLimit;
        if (streamed) {
          // The callback counts bytes without keeping them, so the size must be taken from this
          // count when streaming and from the body otherwise.
          request.on_body_chunk = [streamed_bytes](const char*, size_t size) {
            *streamed_bytes += size;
            return true;
          };
        }
        return http_send(request);
      };
      uint64_t streamed_bytes = 0;
      const HttpResponse at_limit = fetch("/exact", &streamed_bytes);
      ASSERT_TRUE(at_limit.ok) << at_limit.error;
      EXPECT_EQ(streamed ? streamed_bytes : at_limit.body.size(), kLimit);

      streamed_bytes = 0;
      const HttpResponse refused = fetch("/over", &streamed_bytes);
      EXPECT_FALSE(refused.ok);
      EXPECT_EQ(refused.error, "the response body is larger than the limit of 1000 bytes");
      // Some chunks may have been handed over before the excess was noticed, so the count need not
      // be zero, but no byte past the limit may reach the callback.
      EXPECT_LE(streamed_bytes, kLimit);
      // A refused answer carries no partial body that a caller could mistake for a whole one.
      EXPECT_TRUE(refused.body.empty());
    }
  }
}

// The page's fetch takes the default limit; the answer names the limit.
TEST(HttpBodyLimit, PageFetchOfAnOversizedAnswerIsRefused) {
  LocalHttpServer server;
  ASSERT_TRUE(server.started());
  // One byte over the default limit, with no length announced, so the refusal has to come while
  // the body is read.
  LocalHttpServer::Response huge{200, "application/json", std::string(kMaxResponseBody + 1, ' ')};
  huge.announce_length = false;
  server.respond("/api/huge", huge);
  channel::CommandTable table;
  // The service is registered with the server's /api address, and the URL fetched below lies under
  // it.
  shell::services::register_http_service(table, {server.url("/api")});
  std::optional<channel::IpcResponse> answer;
  table.find("plugin:http|fetch")
      ->handler({"plugin:http|fetch", {{"url", server.url("/api/huge")}}, {}, false},
                [&](channel::IpcResponse r) { answer = std::move(r); });
  // Checked straight after the call, so the handler has to answer before it returns.
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->kind, channel::IpcResponse::Kind::Error);
  EXPECT_THAT(answer->error, HasSubstr("larger than the limit of 8 MiB"));
}

}  // namespace
}  // namespace stowmark::net
