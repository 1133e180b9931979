#include "shell/services/json_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stowmark::shell::services {
namespace {

// The compact and four-space texts the page's serialiser wrote for one value: brackets, commas
// and colons inside strings, escapes, numbers in exponent form, empty containers, UTF-8.
constexpr const char* kCompact =
    R"({"uuid":"s-1","changed":false,"project":{"name":"Castle {1}, \"east\": [x]","n":[1,-2.5e-7,1e+21],"empty":{},"none":[],"deep":{"a":[{"b":null,"c":true}],"t":"é \\ \u0001 😀"}}})";
constexpr const char* kIndented = R"({
    "uuid": "s-1",
    "changed": false,
    "project": {
        "name": "Castle {1}, \"east\": [x]",
        "n": [
            1,
            -2.5e-7,
            1e+21
        ],
        "empty": {},
        "none": [],
        "deep": {
            "a": [
                {
                    "b": null,
                    "c": true
                }
            ],
            "t": "é \\ \u0001 😀"
        }
    }
})";

TEST(JsonLayout, LaysOutCompactTextAsThePageSerialiserDoes) {
  EXPECT_EQ(indent_compact_json(kCompact, 4), kIndented);
  EXPECT_EQ(indent_compact_json(R"({"a":[1,{}]})", 2), "{\n  \"a\": [\n    1,\n    {}\n  ]\n}");
  EXPECT_EQ(indent_compact_json(R"([])", 4), "[]");
  EXPECT_EQ(indent_compact_json(R"("text")", 4), "\"text\"");
  EXPECT_EQ(indent_compact_json("null", 4), "null");
}

// Text that arrives in pieces lays out as the whole text does, wherever a piece ends outside a
// string; a piece that ends inside a string is refused. A long text reaches the sink in pieces.
TEST(JsonLayout, LaysOutTextThatArrivesInPieces) {
  const std::string text = kCompact;
  // inside[k]: a piece of k characters ends inside a string (or between "\\" and what it escapes).
  std::vector<bool> inside(text.size() + 1, false);
  for (size_t j = 0, open = 0; j < text.size(); ++j) {
    if (open == 0) {
      if (text[j] == '"') open = 1;
    } else if (text[j] == '\\') {
      inside[j + 1] = true;
      ++j;
    } else if (text[j] == '"') {
      open = 0;
    }
    inside[j + 1] = inside[j + 1] || open != 0;
  }
  for (size_t split = 0; split <= text.size(); ++split) {
    const bool in_string = inside[split];
    std::string laid_out;
    JsonLayout layout(4, [&](std::string_view piece) {
      laid_out.append(piece);
      return true;
    });
    const bool ok = layout.feed(std::string_view(text).substr(0, split)) &&
                    layout.feed(std::string_view(text).substr(split)) && layout.finish();
    if (in_string) {
      EXPECT_FALSE(ok) << split;
    } else {
      EXPECT_TRUE(ok) << split;
      EXPECT_EQ(laid_out, kIndented) << split;
    }
  }

  std::string many = "[";
  for (int i = 0; i < 200000; ++i) many += std::string(i ? "," : "") + "{\"k\":[]}";
  many += "]";
  size_t pieces = 0;
  std::string laid_out;
  JsonLayout layout(2, [&](std::string_view piece) {
    ++pieces;
    laid_out.append(piece);
    return true;
  });
  ASSERT_TRUE(layout.feed(many) && layout.finish());
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(laid_out, indent_compact_json(many, 2));
  // A sink that stops the layout fails it.
  JsonLayout stopped(2, [](std::string_view) { return false; });
  EXPECT_FALSE(stopped.feed(many) && stopped.finish());
}

TEST(JsonLayout, RefusesTextThatIsNotCompactJson) {
  for (const char* text : {
           R"({"a": 1})",             // whitespace between tokens
           R"({"a":1)",               // an open container
           R"({"a":1]})",             // brackets that do not nest
           R"({"a":"open})",          // an unterminated string
           R"({"a":"x\"})",           // an escaped quote is no end
           "{\"a\":\"line\nfeed\"}",  // a raw control character in a string
           R"(["a":1])",              // a colon in a list
           R"(1,2)",                  // a comma outside any container
           R"(]})",
       }) {
    EXPECT_FALSE(indent_compact_json(text, 4).has_value()) << text;
  }
  EXPECT_FALSE(indent_compact_json("{}", -1).has_value());
}

}  // namespace
}  // namespace stowmark::shell::services
