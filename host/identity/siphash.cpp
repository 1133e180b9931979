/*
 * Hashes a byte string by folding it into four 64-bit words, eight bytes at a time, then mixing
 * them further and joining them into one value. Bytes are assembled by shifts, so the result does
 * not depend on the machine's byte order.
 */
#include "identity/siphash.h"

#include <bit>

namespace stowmark {
namespace {

struct State {
  uint64_t v0 = 0x736f6d6570736575ULL;  // key halves are zero, so no key is mixed in
  uint64_t v1 = 0x646f72616e646f6dULL;
  uint64_t v2 = 0x6c7967656e657261ULL;
  uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(uint64_t m) {
    v3 ^= m;
    round();  // one compression round
    v0 ^= m;
  }
};

uint64_t load_le(const unsigned char* p, size_t n) {
  uint64_t m = 0;
  for (size_t i = 0; i < n; ++i) m |= static_cast<uint64_t>(p[i]) << (8 * i);
  return m;
}

}  // namespace

uint64_t siphash13(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  State s;
  size_t offset = 0;
  for (; offset + 8 <= size; offset += 8) s.compress(load_le(data + offset, 8));
  // At most seven bytes remain, leaving the top byte for the length modulo 256. Ten bytes give one
  // full block, then a last one holding two bytes and the length 10. This block is compressed even
  // when no bytes remain.
  const uint64_t last =
      (static_cast<uint64_t>(size & 0xff) << 56) | load_le(data + offset, size - offset);
  s.compress(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();  // three finalisation rounds
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace stowmark
