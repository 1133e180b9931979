// The page's JSON files are written as its serialiser lays them out. The session file holds the
// whole project again, indented: serialising and sending that indented text from the page cost
// more than the project file itself. The page sends the compact text instead, or only the
// session's own members when the project file already holds the project's compact text, and
// the host lays it out here.
//
// The layout is the page serialiser's with an indent: after "{" or "[" and after each "," a line
// feed and the indent once per open container; before a closing "}" or "]" a line feed and the
// indent of its own level; ": " between a key and its value; empty containers stay "{}" and
// "[]". Tokens are copied byte for byte, so numbers and string escapes read exactly as the page
// wrote them. Pure.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowmark::shell::services {

// Lays out compact text that arrives in pieces (a session's members, then the project file's
// text, then the closing brace) and hands the result on in pieces of about `kPiece` bytes, so a
// project of many MB is never held twice more in memory. A piece may end anywhere except inside
// a string.
class JsonLayout {
 public:
  static constexpr size_t kPiece = size_t{1} << 20;
  // `sink` receives the laid-out text in order; returning false stops the layout.
  JsonLayout(int indent, std::function<bool(std::string_view)> sink);

  // False when the text so far is not compact JSON as the page writes it (whitespace or a
  // control character outside a string, a string left open at the piece's end, containers that
  // do not nest), or when the sink stopped. Once false, it stays false.
  bool feed(std::string_view compact);
  // Hands on the rest; false when a container is still open or the layout failed before.
  bool finish();

 private:
  bool fail();
  void new_line();
  bool flush_if_full();

  int indent_;
  std::function<bool(std::string_view)> sink_;
  std::string out_;
  std::vector<char> open_;  // the closing bracket each open container expects
  char opening_ = 0;        // "{" or "[" whose next character decides whether it is empty
  bool failed_ = false;
};

// `compact` laid out with `indent` spaces per level, or nullopt when it is not compact JSON as
// the page writes it.
std::optional<std::string> indent_compact_json(std::string_view compact, int indent);

}  // namespace stowmark::shell::services
