/*
 * Re-indents compact JSON as a stream, holding only about one piece of output at a time before
 * passing it to a sink. Callers feed the text in order and then call finish, which sends the
 * remainder and checks that every bracket was closed. Any failure is latched, so later calls fail
 * as well. Only nesting and separators are checked; this is not a full JSON validator.
 */
#include "shell/services/json_layout.h"

#include <utility>

namespace stowmark::shell::services {

JsonLayout::JsonLayout(int indent, std::function<bool(std::string_view)> sink)
    : indent_(indent), sink_(std::move(sink)) {
  if (indent_ < 0) failed_ = true;
  out_.reserve(kPiece + 4096);
}

bool JsonLayout::fail() {
  failed_ = true;
  return false;
}

void JsonLayout::new_line() {
  out_.push_back('\n');
  out_.append(open_.size() * static_cast<size_t>(indent_), ' ');
}

// The piece is valid only during the sink call, as the buffer is cleared right after it.
bool JsonLayout::flush_if_full() {
  if (out_.size() < kPiece) return true;
  const bool ok = sink_(out_);
  out_.clear();
  return ok || fail();
}

bool JsonLayout::feed(std::string_view compact) {
  if (failed_) return false;
  const size_t n = compact.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = compact[i];
    // An opening bracket is held back until the next character, even across calls, so that empty
    // containers stay as {} or [] on one line.
    if (opening_ != 0) {
      const char close = opening_ == '{' ? '}' : ']';
      out_.push_back(opening_);
      opening_ = 0;
      if (c == close) {
        out_.push_back(close);
        continue;
      }
      // The stack holds the expected closing brackets, and its depth sets the indent: with indent
      // 2, the 1 in {"a":[1]} is written after four spaces.
      open_.push_back(close);
      new_line();
    }
    switch (c) {
      case '"': {
        const size_t start = i++;
        while (i < n && compact[i] != '"') {
          if (static_cast<unsigned char>(compact[i]) < 0x20) return fail();
          // A backslash takes the next character with it, so an escaped quote does not end the
          // string.
          i += compact[i] == '\\' ? 2 : 1;
        }
        // A string must lie whole within one call; numbers and literals may be split.
        if (i >= n) return fail();
        out_.append(compact.substr(start, i - start + 1));
        break;
      }
      case '{':
      case '[':
        opening_ = c;
        break;
      case '}':
      case ']':
        if (open_.empty() || open_.back() != c) return fail();
        open_.pop_back();
        new_line();
        out_.push_back(c);
        break;
      case ',':
        if (open_.empty()) return fail();
        out_.push_back(',');
        new_line();
        break;
      case ':':
        if (open_.empty() || open_.back() != '}') return fail();
        out_.append(": ");
        break;
      default:
        // White space outside strings is refused, since the input must already be compact.
        if (static_cast<unsigned char>(c) <= 0x20) return fail();
        out_.push_back(c);
    }
    if (!flush_if_full()) return false;
  }
  return true;
}

bool JsonLayout::finish() {
  if (failed_ || opening_ != 0 || !open_.empty()) return fail();
  if (out_.empty()) return true;
  const bool ok = sink_(out_);
  out_.clear();
  return ok || fail();
}

std::optional<std::string> indent_compact_json(std::string_view compact, int indent) {
  std::string laid_out;
  laid_out.reserve(compact.size() * 2);
  JsonLayout layout(indent, [&](std::string_view piece) {
    laid_out.append(piece);
    return true;
  });
  if (!layout.feed(compact) || !layout.finish()) return std::nullopt;
  return laid_out;
}

}  // namespace stowmark::shell::services
