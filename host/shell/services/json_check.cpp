#include "shell/services/json_check.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/utf8.h"

namespace stowmark::shell::services {
namespace {

using Byte = unsigned char;

// The digits of 2^1024 - 2^970, halfway between the largest double and 2^1024: a decimal value
// of this magnitude or more rounds to infinity (a tie rounds to the even side, which is 2^1024).
constexpr std::string_view kOverflowDigits =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
    "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
    "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
    "559699508093042880177904174497792";
// Exponents beyond this are all alike: far past any double, whatever the digits before them.
constexpr int64_t kExponentCap = 1'000'000'000'000'000;

struct Cursor {
  const Byte* p;
  const Byte* end;
};

bool is_digit(Byte b) { return static_cast<Byte>(b - '0') < 10; }

void skip_whitespace(Cursor& c) {
  while (c.p != c.end && *c.p <= ' ' &&
         (*c.p == ' ' || *c.p == '\n' || *c.p == '\r' || *c.p == '\t'))
    ++c.p;
}

// The eight bytes at `p` with a high bit set in each byte that is a quote, a backslash, below
// 0x20 or above 0x7F. Bytes after the first such byte may be marked too (a borrow runs on), but
// none before it and none is missed, so the first mark is the first byte that needs a look.
uint64_t special_bytes(const Byte* p) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const auto zero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return zero(w ^ (kOnes * '"')) | zero(w ^ (kOnes * '\\')) | ((w - kOnes * 0x20) & ~w & kHigh) |
         (w & kHigh);
}

// The index of the first marked byte in memory order.
int first_marked(uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(marks) / 8;
  else
    return std::countl_zero(marks) / 8;
}

int hex_value(Byte b) {
  if (is_digit(b)) return b - '0';
  const Byte lower = b | 0x20;
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The code unit of the four hex digits at `p`, or -1.
int32_t code_unit(const Byte* p) {
  int32_t unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(p[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// The escape at `p` (a backslash): its length, or 0 when it is not one the parser takes.
int escape_length(const Byte* p, const Byte* end) {
  if (end - p < 2) return 0;
  switch (p[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return 2;
    case 'u':
      break;
    default:
      return 0;
  }
  if (end - p < 6) return 0;
  const int32_t unit = code_unit(p + 2);
  if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return 0;
  if (unit < 0xD800 || unit > 0xDBFF) return 6;
  if (end - p < 12 || p[6] != '\\' || p[7] != 'u') return 0;
  const int32_t low = code_unit(p + 8);
  return low >= 0xDC00 && low <= 0xDFFF ? 12 : 0;
}

// Reads the string whose opening quote is at the cursor.
bool scan_string(Cursor& c) {
  const Byte* p = c.p + 1;
  const Byte* const end = c.end;
  for (;;) {
    while (end - p >= 8) {
      const uint64_t marks = special_bytes(p);
      if (marks != 0) {
        p += first_marked(marks);
        break;
      }
      p += 8;
    }
    if (p == end) return false;
    const Byte b = *p;
    int length = 1;
    if (b == '"') {
      c.p = p + 1;
      return true;
    } else if (b == '\\') {
      length = escape_length(p, end);
    } else if (b < 0x20) {
      length = 0;
    } else if (b >= 0x80) {
      length = static_cast<int>(utf8_sequence_length(p, static_cast<size_t>(end - p)));
    }
    if (length == 0) return false;
    p += length;
  }
}

// Whether the number with these integer and fraction digits and decimal exponent stays below
// the magnitude that rounds to infinity.
bool below_overflow(const Byte* int_begin, const Byte* int_end, const Byte* frac_begin,
                    const Byte* frac_end, int64_t exponent) {
  // The power of ten of the first significant digit.
  const Byte* first = int_begin;
  int64_t magnitude = (int_end - int_begin) - 1 + exponent;
  if (*int_begin == '0') {
    first = frac_begin;
    while (first != frac_end && *first == '0') ++first;
    if (first == frac_end) return true;  // zero
    magnitude = exponent - (first - frac_begin) - 1;
  }
  const auto threshold = static_cast<int64_t>(kOverflowDigits.size()) - 1;
  if (magnitude != threshold) return magnitude < threshold;
  size_t i = 0;
  for (const Byte* d = first; d != frac_end; ++d) {
    if (d == int_end) {
      d = frac_begin;
      if (d == frac_end) break;
    }
    if (i == kOverflowDigits.size()) return false;
    if (*d != kOverflowDigits[i]) return *d < kOverflowDigits[i];
    ++i;
  }
  // All digits match; fewer of them is less, since the threshold does not end in zeros.
  return i < kOverflowDigits.size();
}

// Reads the number that starts at the cursor ("-" or a digit).
bool scan_number(Cursor& c) {
  const Byte* p = c.p;
  const Byte* const end = c.end;
  if (*p == '-') ++p;
  const Byte* const int_begin = p;
  if (p == end || !is_digit(*p)) return false;
  if (*p++ != '0')
    while (p != end && is_digit(*p)) ++p;
  const Byte* const int_end = p;
  const Byte* frac_begin = p;
  const Byte* frac_end = p;
  if (p != end && *p == '.') {
    frac_begin = ++p;
    if (p == end || !is_digit(*p)) return false;
    while (p != end && is_digit(*p)) ++p;
    frac_end = p;
  }
  int64_t exponent = 0;
  if (p != end && (*p | 0x20) == 'e') {
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !is_digit(*p)) return false;
    for (; p != end && is_digit(*p); ++p)
      if (exponent < kExponentCap) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  c.p = p;
  // Most numbers are far below the largest double, about 1.8e308.
  if (exponent == 0 && int_end - int_begin < static_cast<std::ptrdiff_t>(kOverflowDigits.size()))
    return true;
  return below_overflow(int_begin, int_end, frac_begin, frac_end, exponent);
}

bool scan_word(Cursor& c, std::string_view word) {
  if (static_cast<size_t>(c.end - c.p) < word.size() ||
      std::memcmp(c.p, word.data(), word.size()) != 0)
    return false;
  c.p += word.size();
  return true;
}

// Reads a value that is not a container.
bool scan_scalar(Cursor& c) {
  switch (*c.p) {
    case '"':
      return scan_string(c);
    case 't':
      return scan_word(c, "true");
    case 'f':
      return scan_word(c, "false");
    case 'n':
      return scan_word(c, "null");
    default:
      return (*c.p == '-' || is_digit(*c.p)) && scan_number(c);
  }
}

// Reads an object member's name and its colon, with the whitespace before and after them.
bool scan_member_name(Cursor& c) {
  skip_whitespace(c);
  if (c.p == c.end || *c.p != '"' || !scan_string(c)) return false;
  skip_whitespace(c);
  if (c.p == c.end || *c.p != ':') return false;
  ++c.p;
  return true;
}

}  // namespace

bool is_json(std::string_view text) {
  Cursor c{reinterpret_cast<const Byte*>(text.data()),
           reinterpret_cast<const Byte*>(text.data()) + text.size()};
  if (text.starts_with("\xEF\xBB\xBF")) c.p += 3;
  std::vector<Byte> open;  // the closing bracket of each open container, innermost last
  for (;;) {
    // A value is due.
    skip_whitespace(c);
    if (c.p == c.end) return false;
    const Byte first = *c.p;
    if (first == '{' || first == '[') {
      const Byte close = first == '{' ? '}' : ']';
      ++c.p;
      skip_whitespace(c);
      if (c.p == c.end || *c.p != close) {
        open.push_back(close);
        if (first == '{' && !scan_member_name(c)) return false;
        continue;
      }
      ++c.p;
    } else if (!scan_scalar(c)) {
      return false;
    }
    // A value has ended: close containers until another value is due.
    for (;;) {
      skip_whitespace(c);
      // The parser takes a NUL byte as the end of the text, whatever follows it.
      if (open.empty()) return c.p == c.end || *c.p == '\0';
      if (c.p == c.end) return false;
      if (*c.p == ',') {
        ++c.p;
        if (open.back() == '}' && !scan_member_name(c)) return false;
        break;
      }
      if (*c.p != open.back()) return false;
      open.pop_back();
      ++c.p;
    }
  }
}

}  // namespace stowmark::shell::services
