/*
 * Walks the input once from front to back, copying well-formed sequences unchanged and writing
 * U+FFFD for what cannot be decoded.
 */
#include "shell/services/utf8.h"

#include "base/utf8.h"

namespace stowmark::shell::services {

std::string to_valid_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  // Only a starting size: a stray byte becomes three, so the result can outgrow it.
  out.reserve(bytes.size());
  size_t i = 0;
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < bytes.size()) {
    const Utf8Lead lead = utf8_lead(at(i));
    const size_t length = lead.length;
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
      const unsigned char lo = taken == 1 ? lead.low : 0x80;
      const unsigned char hi = taken == 1 ? lead.high : 0xBF;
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
    // The byte that broke a sequence is not counted in `taken`, so it is read again as a lead: E2
    // 82 41 gives one U+FFFD, then "A".
    i += taken;
  }
  return out;
}

}  // namespace stowmark::shell::services
