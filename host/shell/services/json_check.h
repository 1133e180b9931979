// Whether text is JSON, with exactly the verdict of nlohmann::json::accept(text) (strict, no
// comments), the parser the rest of the host reads these files with, so a file written after
// this check always reads back. Saving a session checks the whole project text, many MB, and
// the parser's own check bounded every save of a large project; this one reads each byte once,
// the plain ASCII of a string eight bytes at a time.
//
// The verdict, as the parser gives it:
// - one value of any kind, scalars included, with space, tab, line feed and carriage return
//   around tokens and nothing after it but a NUL byte, which ends the text for the parser
//   whatever follows it; an empty text is not JSON. A UTF-8 byte order mark is skipped at the
//   very start only.
// - numbers: "-"?, then "0" or a digit 1-9 and digits, then "." and digits, then "e" or "E",
//   a sign and digits; any number of digits. A number whose magnitude rounds past the largest
//   double is refused (the parser reads it as a double and refuses infinity); one that rounds
//   to zero is taken.
// - strings: no byte below 0x20; escapes \" \\ \/ \b \f \n \r \t and \u with four hex digits
//   of either case, where \u D800-DBFF must be followed by \u DC00-DFFF and \u DC00-DFFF alone
//   is refused; other bytes must be well-formed UTF-8 (no overlong forms, no encoded
//   surrogates, nothing above U+10FFFF, no truncated sequence).
// - containers nest to any depth: open containers are kept on a heap stack, not by recursion.
//
// Pure and locale-free.
#pragma once

#include <string_view>

namespace stowmark::shell::services {

bool is_json(std::string_view text);

}  // namespace stowmark::shell::services
