/*
 * Checks how the list of Windows versions is fetched and validated. parse_versions_file() is
 * tested on text alone; get_bedrock_windows_versions() runs against a loopback server and passes
 * through fetching, reading and parsing. Each stage has its own error prefix, and the tests use it
 * to tell where a request failed.
 */
#include "commands/versions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/http.h"
#include "tests/support/local_http_server.h"

namespace stowmark {
namespace {

using test_support::LocalHttpServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Valid, with two things the result must leave out: the linux section and the extra "preview"
// member.
const char* const kDocument = R"({
  "linux": {"versions": ["1.20.0.01"], "stable": "1.20.0.01"},
  "windows": {"versions": ["1.20.0.01", "1.21.2.02"], "stable": "1.21.2.02", "preview": "x"}
})";

TEST(VersionsFile, ValidDocumentGivesWindowsVersionsOnly) {
  std::string error;
  const auto windows = parse_versions_file(kDocument, &error);
  ASSERT_TRUE(windows) << error;
  // Comparing the whole object shows that unknown members such as "preview" are dropped, not
  // passed on.
  EXPECT_EQ(*windows, nlohmann::json::parse(
                          R"({"versions": ["1.20.0.01", "1.21.2.02"], "stable": "1.21.2.02"})"));
}

// Each text breaks one requirement: an object with a "windows" object that holds an array of
// strings and a string "stable". Null does not count as a string, and a single wrong element
// spoils the whole array.
TEST(VersionsFile, RejectsDocumentsThatAreNotVersionFiles) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"html page", "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"},
      {"empty body", ""},
      {"not an object", R"(["1.21.2.02"])"},
      {"missing windows", R"({"linux": {"versions": [], "stable": "1"}})"},
      {"windows not an object", R"({"windows": ["1.21.2.02"]})"},
      {"missing versions", R"({"windows": {"stable": "1"}})"},
      {"missing stable", R"({"windows": {"versions": ["1"]}})"},
      {"versions not an array", R"({"windows": {"versions": "1", "stable": "1"}})"},
      {"version not a string", R"({"windows": {"versions": ["1", 2], "stable": "1"}})"},
      {"stable not a string", R"({"windows": {"versions": ["1"], "stable": 1}})"},
      {"stable null", R"({"windows": {"versions": ["1"], "stable": null}})"},
  };
  for (const auto& c : cases) {
    // New for each case, so a message left from an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(parse_versions_file(c.text, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(VersionsFetch, SuccessReturnsWindowsMemberAndFetchesEveryTime) {
  LocalHttpServer server;
  ASSERT_TRUE(server.started());
  // Served as plain text on purpose: the content type must not matter.
  server.respond("/versions.json", {200, "text/plain; charset=utf-8", kDocument});
  // Two calls have to cause two requests, so a changed list is seen on the next call.
  for (int call = 0; call < 2; ++call) {
    const auto result = get_bedrock_windows_versions(server.url("/versions.json"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()["stable"], "1.21.2.02");
    EXPECT_EQ(result.value()["versions"].size(), 2u);
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);  // no cache
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/versions.json");
}

TEST(VersionsFetch, ConnectionRefusedIsFetchFailure) {
  // Nothing listens on this port, so the connection is refused before any HTTP exchange.
  const uint16_t port = test_support::unused_loopback_port();
  ASSERT_NE(port, 0);
  const auto result =
      get_bedrock_windows_versions("http://127.0.0.1:" + std::to_string(port) + "/versions.json");
  EXPECT_FALSE(result.ok());
  EXPECT_THAT(result.error(), StartsWith("Failed to fetch Minecraft versions: "));
  // The prefix alone would not help the user, so some detail has to follow it.
  EXPECT_GT(result.error().size(), std::string("Failed to fetch Minecraft versions: ").size());
}

// The status is not judged: a 502 page gets as far as the parser and fails there because it is not
// JSON.
TEST(VersionsFetch, ErrorPageIsParseFailureWhateverTheStatus) {
  LocalHttpServer server;
  ASSERT_TRUE(server.started());
  server.respond("/versions.json",
                 {502, "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>"});
  const auto result = get_bedrock_windows_versions(server.url("/versions.json"));
  EXPECT_FALSE(result.ok());
  EXPECT_THAT(result.error(), StartsWith("Failed to parse Minecraft versions: "));
  EXPECT_THAT(result.error(), HasSubstr("parse error"));
}

TEST(VersionsFetch, BodyThatCannotBeReadAsTextIsReadFailure) {
  LocalHttpServer server;
  ASSERT_TRUE(server.started());
  LocalHttpServer::Response cut_short{200, "application/json", kDocument};
  // The connection ends after 20 bytes although the full length was announced, so the body is
  // incomplete.
  cut_short.truncate_body_at = 20;
  server.respond("/cut.json", cut_short);
  // The bytes 0xff and 0xfe cannot occur in UTF-8, so this fails as unreadable text before it is
  // parsed.
  server.respond("/binary.json", {200, "application/json", "{\"windows\": \"\xff\xfe\"}"});
  // A document padded past the body limit is not read to the end.
  LocalHttpServer::Response huge{200, "application/json",
                                 kDocument + std::string(net::kMaxResponseBody, ' ')};
  // Without an announced length the limit has to be applied while the bytes arrive. The padding is
  // blanks after a valid document, so it would parse if it were read in full; size is the sole
  // reason to refuse it.
  huge.announce_length = false;
  server.respond("/huge.json", huge);
  for (const char* path : {"/cut.json", "/binary.json", "/huge.json"}) {
    const auto result = get_bedrock_windows_versions(server.url(path));
    EXPECT_FALSE(result.ok()) << path;
    EXPECT_THAT(result.error(), StartsWith("Failed to read Minecraft versions: ")) << path;
  }
}

}  // namespace
}  // namespace stowmark
