// One binary answer for a call that reads many small files or entries at once (an import reads
// a pack's thousand ".lang" files): one call on a worker thread instead of a call per file.
//
// Layout, one item per name asked, in the order asked: a kind byte, a 4-byte little-endian
// length, then that many bytes (the content for kBytes, a UTF-8 reason for the others).
// - kBytes: the content.
// - kMissing: there is no such entry (an archive's reads answer null for it).
// - kFailed: it could not be read; the reason says why.
// - kDeferred: not read because the answer reached its size budget; ask for it again in a
//   later call. The first item is never deferred, so a caller that re-asks always progresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace stowmark::channel {

class BatchAnswer {
 public:
  enum class Kind : uint8_t { kBytes = 0, kMissing = 1, kFailed = 2, kDeferred = 3 };

  // `budget`: the content bytes one answer carries at most (reasons are not counted).
  explicit BatchAnswer(uint64_t budget) : budget_(budget) {}

  // True when content of `size` bytes still fits, or when no item was added yet.
  bool fits(uint64_t size) const {
    return items_ == 0 || (content_ <= budget_ && size <= budget_ - content_);
  }

  void add_bytes(const uint8_t* data, size_t size);
  void add_missing(std::string_view reason) { add(Kind::kMissing, reason); }
  void add_failed(std::string_view reason) { add(Kind::kFailed, reason); }
  void add_deferred() { add(Kind::kDeferred, {}); }

  size_t items() const { return items_; }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  void add(Kind kind, std::string_view reason);
  void header(Kind kind, size_t size);

  uint64_t budget_;
  uint64_t content_ = 0;
  size_t items_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace stowmark::channel
