#include "shell/services/json_layout.h"

#include <gtest/gtest.h>

#include <string>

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
