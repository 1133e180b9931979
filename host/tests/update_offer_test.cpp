/*
 * Checks the updater's decisions on plain text, without a server or files: how versions are
 * ordered, which address is asked, and what a reply means. read_update_reply() takes the HTTP
 * status, body, platform name and running version, and ends in one of three ways: an offer,
 * success without an offer, or an error. The reply tests share one constant document and alter
 * copies of it, so no case affects another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "update/offer.h"

namespace stowmark::update {
namespace {

using nlohmann::json;

// Covers the numeric order of the three parts and the pre-release rules. A pre-release comes
// before its release, its numeric parts compare as numbers (beta.2 before beta.10), a number comes
// before a word, and extra parts make it later. A leading "v" and build data after "+" do not
// count.
TEST(UpdateVersions, OrderLikeSemanticVersions) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.0.9", "1.0.8", 1},
      {"1.0.10", "1.0.9", 1},  // numbers, not text
      {"1.1.0", "1.0.99", 1},
      {"2.0.0", "1.99.99", 1},
      {"1.0.8", "1.0.8", 0},
      {"v1.0.8", "1.0.8", 0},
      {"1.0.8+build.7", "1.0.8", 0},
      {"1.0.9-beta.1", "1.0.9", -1},
      {"1.0.9-beta.1", "1.0.8", 1},
      {"1.0.9-beta.2", "1.0.9-beta.10", -1},
      {"1.0.9-beta", "1.0.9-beta.1", -1},
      {"1.0.9-1", "1.0.9-alpha", -1},
      {"1.0.7", "1.0.8", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must negate the result: 1.0.10 against 1.0.9 gives 1, the reverse
    // gives -1.
    EXPECT_EQ(compare_versions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
  // Too few numbers, a part that is not a number, or an empty part must give no order at all.
  for (const char* bad : {"", "1.0", "1.0.x", "1..0", "1.0.0-", "1.0.0-a..b", "one"}) {
    EXPECT_FALSE(compare_versions(bad, "1.0.0")) << bad;
  }
}

// A path in the base address is kept, and its trailing slash must not produce a double slash
// before "update".
TEST(UpdateEndpoint, FillsTargetVersionAndArchitecture) {
  EXPECT_EQ(update_endpoint("https://updates.example.com", "linux", "1.0.8", "x86_64"),
            "https://updates.example.com/update/linux/1.0.8/x86_64");
  EXPECT_EQ(update_endpoint("http://127.0.0.1:81/base/", "linux", "1.0.8", "aarch64"),
            "http://127.0.0.1:81/base/update/linux/1.0.8/aarch64");
}

// A valid reply for two architectures. Their addresses and signatures differ, so picking the wrong
// entry shows up.
const json kPlatformsReply = {
    {"version", "1.0.9"},
    {"notes", "Faster packaging"},
    {"pub_date", "2024-05-01T10:00:00Z"},
    {"platforms",
     {{"linux-x86_64", {{"url", "https://u/x86"}, {"signature", "c2ln"}}},
      {"linux-aarch64", {{"url", "https://u/arm"}, {"signature", "c2lnMg=="}}}}}};

// A reply may list an entry per platform or carry the address and signature at the top level.
// Notes and date are optional and stay absent when the reply has none.
TEST(UpdateReply, ReadsThePlatformEntryOrTheFlatForm) {
  auto arm = read_update_reply(200, kPlatformsReply.dump(), "linux-aarch64", "1.0.8");
  ASSERT_TRUE(arm.ok()) << arm.error();
  // ok() says that the reply could be read; the value inside may still be empty when there is no
  // update. Both are checked before the offer is dereferenced.
  ASSERT_TRUE(arm.value());
  EXPECT_EQ(arm.value()->version, "1.0.9");
  EXPECT_EQ(arm.value()->notes, "Faster packaging");
  EXPECT_EQ(arm.value()->date, "2024-05-01T10:00:00Z");
  EXPECT_EQ(arm.value()->url, "https://u/arm");
  EXPECT_EQ(arm.value()->signature, "c2lnMg==");

  const json flat = {{"version", "v1.1.0"}, {"url", "https://u/flat"}, {"signature", "c2ln"}};
  auto found = read_update_reply(200, flat.dump(), "linux-x86_64", "1.0.8");
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found.value());
  EXPECT_EQ(found.value()->url, "https://u/flat");
  EXPECT_FALSE(found.value()->notes);
  EXPECT_FALSE(found.value()->date);
}

TEST(UpdateReply, NoUpdateAndRefusals) {
  // Each copy departs from the good reply in one respect, so an error can be traced to that
  // change.
  json same = kPlatformsReply;
  same["version"] = "1.0.8";
  json older = kPlatformsReply;
  older["version"] = "1.0.7";
  json no_signature = kPlatformsReply;
  no_signature["platforms"]["linux-x86_64"].erase("signature");
  json no_url = {{"version", "1.0.9"}, {"signature", "c2ln"}};
  json bad_version = kPlatformsReply;
  bad_version["version"] = "latest";

  // 204 and 404 mean "no update" whatever the body holds, while 500 is an error although its body
  // is valid JSON. An equal or older version is no update either, so a server cannot cause a
  // downgrade. For a platform that is not listed, the error names the platform asked for.
  const struct {
    const char* name;
    long status;
    std::string body;
    const char* platform;
    const char* error_part;  // nullptr: no update
  } cases[] = {
      {"204", 204, "", "linux-x86_64", nullptr},
      {"404", 404, "not found", "linux-x86_64", nullptr},
      {"same version", 200, same.dump(), "linux-x86_64", nullptr},
      {"older version", 200, older.dump(), "linux-x86_64", nullptr},
      {"server error", 500, "{}", "linux-x86_64", "HTTP status 500"},
      {"not JSON", 200, "<html>", "linux-x86_64", "not a JSON object"},
      {"no version", 200, json{{"url", "u"}}.dump(), "linux-x86_64", "no version"},
      {"bad version", 200, bad_version.dump(), "linux-x86_64", "invalid version"},
      {"other platform only", 200, kPlatformsReply.dump(), "linux-riscv64", "linux-riscv64"},
      {"no signature", 200, no_signature.dump(), "linux-x86_64", "no signature"},
      {"no url", 200, no_url.dump(), "linux-x86_64", "no download address"},
  };
  for (const auto& c : cases) {
    const auto reply = read_update_reply(c.status, c.body, c.platform, "1.0.8");
    if (c.error_part == nullptr) {
      ASSERT_TRUE(reply.ok()) << c.name << ": " << reply.error();
      // Success with an empty value is how "no update" is told apart from a failure.
      EXPECT_FALSE(reply.value()) << c.name;
    } else {
      ASSERT_FALSE(reply.ok()) << c.name;
      EXPECT_NE(reply.error().find(c.error_part), std::string::npos)
          << c.name << ": " << reply.error();
    }
  }
}

}  // namespace
}  // namespace stowmark::update
