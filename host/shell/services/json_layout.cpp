#include "shell/services/json_layout.h"

#include <vector>

namespace stowmark::shell::services {

std::optional<std::string> indent_compact_json(std::string_view compact, int indent) {
  if (indent < 0) return std::nullopt;
  std::string out;
  out.reserve(compact.size() + compact.size() / 2);
  std::vector<char> open;  // the closing bracket each open container expects
  const auto new_line = [&] {
    out.push_back('\n');
    out.append(open.size() * static_cast<size_t>(indent), ' ');
  };
  const size_t n = compact.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = compact[i];
    switch (c) {
      case '"': {
        const size_t start = i++;
        while (i < n && compact[i] != '"') {
          if (static_cast<unsigned char>(compact[i]) < 0x20) return std::nullopt;
          i += compact[i] == '\\' ? 2 : 1;
        }
        if (i >= n) return std::nullopt;
        out.append(compact.substr(start, i - start + 1));
        break;
      }
      case '{':
      case '[': {
        const char close = c == '{' ? '}' : ']';
        if (i + 1 < n && compact[i + 1] == close) {
          out.push_back(c);
          out.push_back(close);
          ++i;
          break;
        }
        out.push_back(c);
        open.push_back(close);
        new_line();
        break;
      }
      case '}':
      case ']':
        if (open.empty() || open.back() != c) return std::nullopt;
        open.pop_back();
        new_line();
        out.push_back(c);
        break;
      case ',':
        if (open.empty()) return std::nullopt;
        out.push_back(',');
        new_line();
        break;
      case ':':
        if (open.empty() || open.back() != '}') return std::nullopt;
        out.append(": ");
        break;
      default:
        if (static_cast<unsigned char>(c) <= 0x20) return std::nullopt;
        out.push_back(c);
    }
  }
  if (!open.empty()) return std::nullopt;
  return out;
}

}  // namespace stowmark::shell::services
