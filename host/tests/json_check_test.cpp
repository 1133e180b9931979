#include "shell/services/json_check.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace stowmark::shell::services {
namespace {

using namespace std::string_literals;

struct Case {
  std::string text;
  bool json;
};

// Each verdict is the parser's too, so a case that the parser judges otherwise fails here.
void expect_verdicts(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const std::string shown = c.text.substr(0, 120);
    EXPECT_EQ(nlohmann::json::accept(c.text), c.json) << "the parser on: " << shown;
    EXPECT_EQ(is_json(c.text), c.json) << shown;
  }
}

// 2^1024 - 2^970: the least value that rounds to infinity as a double.
const std::string kOverflow =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
    "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
    "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
    "559699508093042880177904174497792";

std::string project_text(int texts) {
  std::string s = R"({"uuid":"p-1","worldPack":{"texts":[)";
  for (int t = 0; t < texts; ++t) {
    if (t) s += ",";
    s += R"({"language":"lang_)" + std::to_string(t) + R"(.lang","size":-12.5e-3,"keys":[)";
    for (int k = 0; k < 5; ++k)
      s += (k ? ","s : ""s) + R"({"key":"entity.bench:damage_)" + std::to_string(k) +
           R"(.name","value":"Château \"nord\" \u00e9 😀","done":true,"note":null})";
    s += "]}";
  }
  return s + "]}}";
}

TEST(JsonCheck, JudgesValuesAndStructureAsTheParserDoes) {
  expect_verdicts({
      {"0", true},
      {R"("")", true},
      {"true", true},
      {"false", true},
      {"null", true},
      {"{}", true},
      {"[]", true},
      {" \t\r\n[ 1 ,\t{ \"a\" : [ ] ,\"b\":{}}\r]\n", true},
      {R"({"a":1,"a":2})", true},
      {project_text(40), true},
      {"", false},
      {" \n", false},
      {"\v1", false},  // only four whitespace characters
      {"\f[]", false},
      {"1 2", false},
      {"{}x", false},
      {"[]]", false},
      {"1\0"s, true},  // the parser takes a NUL byte outside a value as the end of the text
      {"[1] \0garbage"s, true},
      {"[1\0]"s, false},
      {"\0"s, false},
      {" \0[1]"s, false},
      {"[1,]", false},
      {"[,1]", false},
      {R"({"a":1,})", false},
      {"{,}", false},
      {R"({"a"})", false},
      {R"({"a" 1})", false},
      {R"({"a":})", false},
      {"{1:2}", false},
      {"{'a':1}", false},
      {"[1:2]", false},
      {R"({"a":1])", false},
      {"[}", false},
      {"[", false},
      {R"({"a":[1)", false},
      {project_text(40).substr(0, project_text(40).size() - 1), false},
      {"truex", false},
      {"[true false]", false},
      {"True", false},
      {"nul", false},
      {"NaN", false},
      {"-Infinity", false},
      {"[1]//", false},
      {"/**/[1]", false},
      {"\xEF\xBB\xBF{}", true},  // a byte order mark at the very start
      {"\xEF\xBB\xBF", false},
      {" \xEF\xBB\xBF{}", false},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {"\xEF\xBB{}", false},
  });
}

TEST(JsonCheck, JudgesNumbersAsTheParserDoes) {
  expect_verdicts({
      {"-0", true},
      {"1E-0", true},
      {"1e05", true},
      {"-0.0e+00", true},
      {"1.5E+3", true},
      {"[-1,2.5,3e2]", true},
      {"18446744073709551616", true},  // past every integer type: read as a double
      {"-9223372036854775809", true},
      {"0." + std::string(10000, '7'), true},
      {"2e-400", true},  // rounds to zero
      {"1e-99999999999999999999999", true},
      {"0e99999999999999999999999", true},
      {"-0.000e400", true},
      {"01", false},
      {"-01", false},
      {"00", false},
      {"-", false},
      {"--1", false},
      {"+1", false},
      {".5", false},
      {"1.", false},
      {"1.e5", false},
      {"1e", false},
      {"1e+", false},
      {"1e5e5", false},
      {"0.1.2", false},
      {"0x10", false},
      {"[1.]", false},
      // Magnitudes that round past the largest double are refused.
      {"1" + std::string(308, '0'), true},
      {"1" + std::string(309, '0'), false},
      {"1e308", true},
      {"1e309", false},
      {"-1e309", false},
      {"0.00001e313", true},
      {"0.00001e314", false},
      {"1.7976931348623157e308", true},
      {"-1.7976931348623158e308", true},
      {"1.7976931348623159e308", false},
      {"1e99999999999999999999999", false},
      {kOverflow.substr(0, 308) + "1", true},
      {kOverflow.substr(0, 308) + "1.999999", true},
      {kOverflow, false},
      {"-" + kOverflow, false},
      {"0.0" + kOverflow + "e310", false},
      {kOverflow.substr(0, 1) + "." + kOverflow.substr(1, 100) + "e308", true},
      {kOverflow.substr(0, 1) + "." + kOverflow.substr(1) + "000e308", false},
  });
}

TEST(JsonCheck, JudgesStringsAsTheParserDoes) {
  expect_verdicts({
      {R"("\"\\\/\b\f\n\r\t")", true},
      {R"("\u00e9\u00C9\uaBcD\u0000")", true},
      {"\"\x7f \"", true},
      {R"("\a")", false},
      {R"("\x41")", false},
      {R"("\'")", false},
      {R"("\U0041")", false},
      {R"("\u12")", false},
      {R"("\u12G4")", false},
      {R"("\)", false},
      {R"("abc)", false},
      {"\"\x01\"", false},
      {"\"\x1f\"", false},
      {"\"\t\"", false},
      {"\"\n\"", false},
      {"\"\0\""s, false},
      // Escaped surrogates: a high one needs an escaped low one right after it.
      {R"("\ud83d\ude00")", true},
      {R"("\uDBFF\uDFFF")", true},
      {R"("\uD7FF\uE000")", true},
      {R"("\uD83D")", false},
      {R"("\uD83Dx")", false},
      {R"("\uD83D\u0041")", false},
      {R"("\uD83D\uD83D")", false},
      {R"("\uD800\n")", false},
      {R"("\uD800\\uDC00")", false},
      {R"("\uDE00")", false},
      {R"("\uDE00\uD83D")", false},
      // Raw UTF-8.
      {"\"\xC2\x80 \xDF\xBF\"", true},
      {"\"\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF\"", true},
      {"\"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\"", true},
      {"\"\xC0\xAF\"", false},  // overlong
      {"\"\xC1\xBF\"", false},
      {"\"\xE0\x9F\xBF\"", false},
      {"\"\xF0\x8F\xBF\xBF\"", false},
      {"\"\xED\xA0\x80\"", false},  // an encoded surrogate
      {"\"\xED\xBF\xBF\"", false},
      {"\"\xF4\x90\x80\x80\"", false},  // above U+10FFFF
      {"\"\xF5\x80\x80\x80\"", false},
      {"\"\xFF\"", false},
      {"\"\x80\"", false},  // a lone continuation byte
      {"\"\xC3\xA9\xA9\"", false},
      {"\"\xC3\"", false},  // truncated
      {"\"\xE2\x82\"", false},
      {"\"\xF0\x9F\x98\"", false},
      {"\"\xC3", false},
      {"\"\xC3\x28\"", false},
      {"\xC3\xA9", false},  // outside a string
  });
}

// Long strings are read eight bytes at a time: every byte that ends, escapes or breaks a string
// is found wherever it falls in a word, and the bytes next to the limits pass.
TEST(JsonCheck, FindsEachByteThatMattersAtAnyPlaceInALongString) {
  const std::vector<Case> bytes = {
      {"\x1f", false},
      {"\0"s, false},
      {"\x01", false},
      {"\xFF", false},
      {"\xC3", false},
      {"\"", false},
      {"\\q", false},
      {" ", true},
      {"\x7f", true},
      {"\\\"", true},
      {"\\n", true},
      {"é", true},
      {"\xF0\x9F\x98\x80", true},
  };
  for (const auto& b : bytes) {
    std::vector<Case> cases;
    for (size_t at = 0; at < 17; ++at)
      cases.push_back(
          {"[\"" + std::string(at, 'a') + b.text + std::string(19, 'b') + "\"]", b.json});
    expect_verdicts(cases);
  }
}

// Containers nest without recursion: a million levels neither overflow the stack nor change the
// verdict.
TEST(JsonCheck, AcceptsAnyDepthWithoutRecursion) {
  constexpr size_t kDepth = 1'000'000;
  std::string objects;
  for (size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kDepth, '}');
  expect_verdicts({
      {std::string(kDepth, '[') + std::string(kDepth, ']'), true},
      {objects, true},
      {std::string(kDepth, '['), false},
      {std::string(kDepth, '[') + std::string(kDepth - 1, ']'), false},
      {std::string(kDepth, '[') + "}" + std::string(kDepth - 1, ']'), false},
  });
}

}  // namespace
}  // namespace stowmark::shell::services
