// Well-formed UTF-8, judged one sequence at a time: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF, no truncated sequence. Archive names, text sent to the page and the
// JSON check of saved files all judge it by this one table.
#pragma once

#include <cstddef>

namespace stowmark {

// What a lead byte starts: the length of its sequence (0 when it starts none) and the range
// its second byte must lie in; every later byte lies in 0x80-0xBF.
struct Utf8Lead {
  size_t length;
  unsigned char low;
  unsigned char high;
};

constexpr Utf8Lead utf8_lead(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0xFF};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  // E0 would be overlong below A0; ED would encode a surrogate from A0.
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  // F0 would be overlong below 90; F4 would pass U+10FFFF from 90.
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {0, 0, 0};
}

// The length of the well-formed sequence at `p`, which has `left` bytes (at least one), or 0.
inline size_t utf8_sequence_length(const unsigned char* p, size_t left) {
  const Utf8Lead lead = utf8_lead(p[0]);
  if (lead.length == 0 || lead.length > left) return 0;
  if (lead.length == 1) return 1;
  if (p[1] < lead.low || p[1] > lead.high) return 0;
  for (size_t k = 2; k < lead.length; ++k) {
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  }
  return lead.length;
}

}  // namespace stowmark
