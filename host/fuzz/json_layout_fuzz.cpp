// The session file's layout is made from text the page sends. Whatever the text, the layout
// either refuses it or adds only whitespace outside strings: dropping that whitespace again
// gives the text back, so no token is ever lost, split or altered. Text that arrives in two
// pieces is laid out as the whole text is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/services/json_layout.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string without_layout(std::string_view text) {
  std::string out;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out.push_back(c);
      if (c == '\\' && i + 1 < text.size())
        out.push_back(text[++i]);
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
      out.push_back(c);
    } else if (c != ' ' && c != '\n') {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int indent = data[0] % 12 - 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto laid_out = stowmark::shell::services::indent_compact_json(text, indent);
  if (laid_out) require(without_layout(*laid_out) == text);
  // The same text in two pieces lays out the same, or is refused (a piece ending in a string).
  const size_t split = data[0] * text.size() / 255;
  std::string pieces;
  stowmark::shell::services::JsonLayout layout(indent, [&](std::string_view piece) {
    pieces.append(piece);
    return true;
  });
  if (layout.feed(text.substr(0, split)) && layout.feed(text.substr(split)) && layout.finish()) {
    require(laid_out.has_value() && *laid_out == pieces);
  }
  return 0;
}
