// Fixed-width integers in little-endian byte order, the order the archive and crash-dump
// formats use, whatever the order of the machine writing them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stowmark::io {

// Appends the sizeof(T) bytes of `value` to a byte container (std::string, std::vector).
template <typename T, typename Bytes>
void append_le(Bytes& out, T value) {
  using Byte = typename Bytes::value_type;
  for (size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<Byte>(static_cast<uint64_t>(value) >> (8 * i)));
  }
}

// Overwrites the sizeof(T) bytes at `out`: a field patched once its value is known.
template <typename T, typename Byte>
void store_le(Byte* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) {
    out[i] = static_cast<Byte>(static_cast<uint64_t>(value) >> (8 * i));
  }
}

}  // namespace stowmark::io
