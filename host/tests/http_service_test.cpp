#include "shell/services/http_service.h"

#include <gtest/gtest.h>

#include <optional>

namespace stowmark::shell::services {
namespace {

using channel::CommandTable;
using channel::IpcResponse;
using channel::RunOn;

TEST(HttpService, OnlyConfiguredEndpointsAreReachable) {
  const std::vector<std::string> bases{"http://127.0.0.1:8080", "https://uuid.example.com/api/",
                                       "https://cdn.example.com/versions.json", ""};
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", true},
      {"http://127.0.0.1:8080/analytics", true},
      {"http://127.0.0.1:8080/update/changelog?x=1", true},
      {"https://uuid.example.com/api/version1/2", true},
      {"https://uuid.example.com/api", true},
      {"https://cdn.example.com/versions.json", true},
      // Same text at the start, another server.
      {"http://127.0.0.1:80801/analytics", false},
      {"http://127.0.0.1:8080.evil.com/", false},
      {"http://127.0.0.1:8080@evil.com/", false},
      {"http://127.0.0.1:8080?redirect=x", false},
      {"https://127.0.0.1:8080/analytics", false},
      {"http://127.0.0.1/analytics", false},
      {"https://uuid.example.com/apiX/1", false},
      {"https://uuid.example.com/other", false},
      {"https://cdn.example.com/versions.jsonp", false},
      // Paths the transfer library would rewrite out of the base.
      {"https://uuid.example.com/api/../admin", false},
      {"https://uuid.example.com/api/%2e%2E/admin", false},
      {"http://127.0.0.1:8080/a\\b", false},
      {"http://127.0.0.1:8080/a b", false},
      {"http://127.0.0.1:8080/a\r\nHost: evil", false},
      {"ftp://127.0.0.1:8080/x", false},
      {"", false},
      {"/relative", false},
  };
  for (const auto& c : cases) EXPECT_EQ(http_url_allowed(c.url, bases), c.allowed) << c.url;
  EXPECT_FALSE(http_url_allowed("http://anything/", {"", ""})) << "no endpoint configured";
}

TEST(HttpService, FetchRefusesBeforeAnyNetworkAccess) {
  CommandTable table;
  register_http_service(table, {"http://127.0.0.1:8080"});
  const auto* fetch = table.find("plugin:http|fetch");
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->run_on, RunOn::Worker);
  const auto call = [&](nlohmann::json args) {
    std::optional<IpcResponse> answer;
    fetch->handler({"plugin:http|fetch", std::move(args), {}, false},
                   [&](IpcResponse r) { answer = std::move(r); });
    return *answer;
  };
  const auto refused = call({{"url", "http://127.0.0.2:8080/x"}});
  ASSERT_EQ(refused.kind, IpcResponse::Kind::Error);
  EXPECT_NE(refused.error.find("http://127.0.0.2:8080/x"), std::string::npos);
  EXPECT_EQ(call({{"url", "http://127.0.0.1:8080/x"}, {"headers", {{"X-A", "1\r\nX-B: 2"}}}}).kind,
            IpcResponse::Kind::Error);
  EXPECT_EQ(call({{"url", "http://127.0.0.1:8080/x"}, {"method", "GET /evil"}}).kind,
            IpcResponse::Kind::Error);
}

}  // namespace
}  // namespace stowmark::shell::services
