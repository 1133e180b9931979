#include <gtest/gtest.h>

#include "crash/dsn.h"
#include "crash/envelope.h"
#include "crash/native_context.h"
#include "crash/page_bridge.h"

namespace stowmark::crash {
namespace {

TEST(Dsn, ParsesUsualAndUnusualAddresses) {
  const auto dsn =
      parse_dsn("https://0123456789abcdef0123456789abcdef@o12345.ingest.example.io/4506789");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(dsn->envelope_url(), "https://o12345.ingest.example.io/api/4506789/envelope/");
  EXPECT_EQ(
      dsn->auth_header("c/1"),
      "Sentry sentry_version=7, sentry_client=c/1, sentry_key=0123456789abcdef0123456789abcdef");

  struct Case {
    std::string text;
    std::string url;  // empty: must be rejected
  };
  const Case cases[] = {
      {"http://key:secret@127.0.0.1:9000/sub/path/7/",
       "http://127.0.0.1:9000/sub/path/api/7/envelope/"},
      {"HTTPS://key@[::1]:8443/9", "https://[::1]:8443/api/9/envelope/"},
      {"", ""},
      {"not a dsn", ""},
      {"ftp://key@host/1", ""},
      {"https://host/1", ""},  // no public key
      {"https://@host/1", ""},
      {"https://key@/1", ""},    // no host
      {"https://key@host", ""},  // no project
      {"https://key@host/", ""},
      {"https://key@host:port/1", ""},
      {"https://key@host/1?x=1", ""},
      {" https://key@host/1", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_dsn(c.text);
    EXPECT_EQ(parsed ? parsed->envelope_url() : "", c.url) << c.text;
  }
  EXPECT_EQ(parse_dsn("http://key:secret@h/1")->auth_header("c"),
            "Sentry sentry_version=7, sentry_client=c, sentry_key=key, sentry_secret=secret");
}

TEST(Envelope, ParsesItemsWithAndWithoutLength) {
  const std::string payload_with_break = "{\"a\":\n1}";
  const std::string text =
      "{\"event_id\":\"abc\"}\n"
      "{\"type\":\"event\",\"length\":" +
      std::to_string(payload_with_break.size()) + "}\n" + payload_with_break +
      "\n"
      "{\"type\":\"session\"}\n{\"sid\":\"s\"}\n"
      "{\"type\":\"attachment\",\"length\":0}\n\n"
      "{\"type\":\"event\"}\n{\"last\":true}";
  std::string error;
  const auto envelope = parse_envelope(text, &error);
  ASSERT_TRUE(envelope) << error;
  EXPECT_EQ(envelope->header["event_id"], "abc");
  ASSERT_EQ(envelope->items.size(), 4u);
  EXPECT_EQ(envelope->items[0].payload, payload_with_break);
  EXPECT_EQ(envelope->items[1].type(), "session");
  EXPECT_EQ(envelope->items[1].payload, "{\"sid\":\"s\"}");
  EXPECT_EQ(envelope->items[2].payload, "");
  EXPECT_EQ(envelope->items[3].payload, "{\"last\":true}");

  // What we write, we read back the same.
  const auto again = parse_envelope(serialize_envelope(*envelope), &error);
  ASSERT_TRUE(again) << error;
  ASSERT_EQ(again->items.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(again->items[i].payload, envelope->items[i].payload);
}

TEST(Envelope, RejectsGarbage) {
  const char* cases[] = {
      "",
      "garbage",
      "[1,2]\n",
      "{}\nnot json\n",
      "{}\n{\"length\":2}\nab\n",                       // no type
      "{}\n{\"type\":\"event\",\"length\":10}\nshort",  // length past the end
      "{}\n{\"type\":\"event\",\"length\":2}\nabc\n",   // payload longer than its length
      "{}\n{\"type\":\"event\",\"length\":-1}\n\n",
      "{}\n{\"type\":\"event\",\"length\":\"2\"}\nab\n",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(parse_envelope(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(PageBridge, TakesEventsOnlyAndRefusesBrokenOnes) {
  std::string error;
  const auto events = events_from_page_envelope(
      "{\"event_id\":\"0123456789abcdef0123456789abcdef\",\"sent_at\":\"x\"}\n"
      "{\"type\":\"session\"}\n{\"sid\":\"1\",\"status\":\"ok\"}\n"
      "{\"type\":\"event\"}\n{\"message\":\"first\"}\n"
      "{\"type\":\"client_report\"}\n{}\n"
      "{\"type\":\"event\"}\n{\"event_id\":\"own\",\"release\":\"page@2\"}\n",
      &error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0]["message"], "first");
  EXPECT_EQ((*events)[0]["event_id"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ((*events)[1]["event_id"], "own");
  EXPECT_EQ((*events)[1]["release"], "page@2");

  EXPECT_FALSE(events_from_page_envelope("{}\n{\"type\":\"event\"}\n[1]\n", &error));
  EXPECT_FALSE(events_from_page_envelope("{}\n{\"type\":\"event\"}\nnope\n", &error));
  // A broken non-event item is not looked at.
  EXPECT_TRUE(events_from_page_envelope("{}\n{\"type\":\"replay\"}\n\x01\x02\n", &error));
}

TEST(PageBridge, BreadcrumbsDecodeWithDefaults) {
  std::string error;
  auto crumb = breadcrumb_from_page(
      {{"category", "ui.click"}, {"message", "button"}, {"data", {{"x", 1}}}, {"extra", "ignored"}},
      &error);
  ASSERT_TRUE(crumb) << error;
  EXPECT_EQ((*crumb)["type"], "default");
  EXPECT_EQ((*crumb)["level"], "info");
  EXPECT_EQ((*crumb)["data"]["x"], 1);
  EXPECT_FALSE(crumb->contains("extra"));
  EXPECT_FALSE(crumb->contains("timestamp"));
  EXPECT_TRUE(breadcrumb_from_page({{"timestamp", 1700000000.5}}, &error));

  const nlohmann::json bad[] = {
      nullptr, "text", {{"message", 3}}, {{"data", "x"}}, {{"timestamp", true}}};
  for (const auto& value : bad) EXPECT_FALSE(breadcrumb_from_page(value, &error)) << value.dump();
}

TEST(NativeContext, DebugIdSwapsTheGuidFields) {
  std::vector<uint8_t> build_id;
  for (int i = 0; i < 20; ++i) build_id.push_back(static_cast<uint8_t>(i));
  EXPECT_EQ(debug_id_from_build_id(build_id), "03020100-0504-0706-0809-0a0b0c0d0e0f");
  EXPECT_EQ(debug_id_from_build_id({0xab}), "000000ab-0000-0000-0000-000000000000");

  const auto images = loaded_images();
  ASSERT_FALSE(images.empty());
  EXPECT_TRUE(images[0]["code_file"].get<std::string>().ends_with("/stowmark_tests"));
  EXPECT_TRUE(images[0].contains("debug_id"));
}

}  // namespace
}  // namespace stowmark::crash
