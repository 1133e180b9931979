// SipHash-1-3, the hash behind the system-information device identity. The identity must
// stay the same across releases, so the algorithm and its zero keys are fixed here rather
// than borrowed from a hashing library that may change its choice.
#pragma once

#include <cstdint>
#include <string_view>

namespace stowmark {

// SipHash-1-3 with both key halves zero over exactly the bytes given.
uint64_t siphash13(std::string_view bytes);

}  // namespace stowmark
