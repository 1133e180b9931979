// Random identifiers for sessions and the last-resort device identity.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace stowmark {

// A new random (version 4, RFC 4122 variant) UUID in lower-case hyphenated form.
std::string new_uuid_v4();

// The first 16 bytes formatted 8-4-4-4-12 in lower-case hex, bits untouched.
std::string format_uuid(std::span<const uint8_t, 16> bytes);

}  // namespace stowmark
