// Reads a channel::BatchAnswer back into its items, for the tests of the batch operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "channel/batch_answer.h"

namespace stowmark::test {

struct BatchItem {
  channel::BatchAnswer::Kind kind;
  std::string text;  // the content, or the reason
};

// The items of `bytes`; an empty list when the layout is broken (a test then fails on it).
inline std::vector<BatchItem> batch_items(const std::vector<uint8_t>& bytes) {
  std::vector<BatchItem> items;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 5) return {};
    const auto kind = static_cast<channel::BatchAnswer::Kind>(bytes[at]);
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{bytes[at + 1 + i]} << (8 * i);
    at += 5;
    if (bytes.size() - at < length) return {};
    items.push_back({kind, std::string(bytes.begin() + at, bytes.begin() + at + length)});
    at += length;
  }
  return items;
}

}  // namespace stowmark::test
