#include "channel/batch_answer.h"

#include <algorithm>

namespace stowmark::channel {

void BatchAnswer::header(Kind kind, size_t size) {
  const auto length = static_cast<uint32_t>(size);
  out_.push_back(static_cast<uint8_t>(kind));
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(length >> shift));
  ++items_;
}

void BatchAnswer::add_bytes(const uint8_t* data, size_t size) {
  header(Kind::kBytes, size);
  out_.insert(out_.end(), data, data + size);
  content_ += size;
}

void BatchAnswer::add(Kind kind, std::string_view reason) {
  // A reason is a sentence; keep it one even if a caller passes something huge.
  const size_t size = std::min<size_t>(reason.size(), 4096);
  header(kind, size);
  out_.insert(out_.end(), reason.begin(), reason.begin() + static_cast<std::ptrdiff_t>(size));
}

}  // namespace stowmark::channel
