/*
 * Copies well-formed UTF-8 through and puts U+FFFD in place of what is broken, in one pass. The
 * lead byte fixes the sequence's length and the range of its second byte, then the following bytes
 * are checked against that.
 */
#include "shell/services/utf8.h"

namespace stowmark::shell::services {

std::string to_valid_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  // Only a first estimate: one bad byte becomes three, so the result can outgrow it.
  out.reserve(bytes.size());
  size_t i = 0;
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < bytes.size()) {
    const unsigned char lead = at(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    // Such a byte can't start a sequence (a stray continuation byte, 0xC0, 0xC1 or above 0xF4), so
    // it is replaced alone.
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Maximal subpart rule: replace the valid prefix of a broken sequence once.
    size_t taken = 1;
    bool ok = true;
    for (; taken < length; ++taken) {
      if (i + taken >= bytes.size()) {
        ok = false;
        break;
      }
      const unsigned char c = at(i + taken);
      const unsigned char lo = taken == 1 ? low : 0x80;
      const unsigned char hi = taken == 1 ? high : 0xBF;
      if (c < lo || c > hi) {
        ok = false;
        break;
      }
    }
    if (ok) {
      out.append(bytes.substr(i, length));
    } else {
      out += kReplacement;
    }
    // On failure this skips only the bytes that fitted, and the offending byte is read again as a
    // lead. E2 82 41 stops with `taken` at 2, giving one U+FFFD and then "A".
    i += taken;
  }
  return out;
}

}  // namespace stowmark::shell::services
