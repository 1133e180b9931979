/*
 * Checks two text conversions by tables of inputs and expected results: POSIX locale names to
 * language tags, and arbitrary bytes to valid UTF-8.
 */
#include <gtest/gtest.h>

#include "shell/services/os_service.h"
#include "shell/services/utf8.h"

namespace stowmark::shell::services {
namespace {

TEST(OsInfo, PosixLocaleNamesBecomeLanguageTags) {
  struct Case {
    const char* posix;
    std::optional<std::string> tag;
  };
  // Codeset and modifier are dropped and the region is upper-cased; "C" and "POSIX" name no
  // language, so they give no tag.
  const Case cases[] = {
      {"fr_CA.UTF-8", "fr-CA"}, {"es_ES@euro", "es-ES"}, {"de", "de"},
      {"pt_br.utf8", "pt-BR"},  {"C", std::nullopt},     {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bcp47_from_posix_locale(c.posix), c.tag) << c.posix;
}

TEST(OsInfo, TextRepliesAreAlwaysValidUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  // U+FFFD in UTF-8. A cut-off but valid start counts as one error, while bytes that cannot form a
  // start are replaced singly.
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain é 😀", "plain é 😀"},
      {"\xFF", r},
      {"a\xC3", "a" + r},                   // truncated at the end
      {"\xE2\x82", r},                      // truncated three-byte sequence: one replacement
      {"\xC0\xAF", r + r},                  // overlong
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out);
}

}  // namespace
}  // namespace stowmark::shell::services
