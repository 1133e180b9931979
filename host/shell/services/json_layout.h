// The page's JSON files are written as its serialiser lays them out. The session file holds the
// whole project again, indented: serialising and sending that indented text from the page cost
// more than the project file itself. The page sends the compact text instead (often bytes it
// already made for the project file) and the host lays it out here.
//
// The layout is the page serialiser's with an indent: after "{" or "[" and after each "," a line
// feed and the indent once per open container; before a closing "}" or "]" a line feed and the
// indent of its own level; ": " between a key and its value; empty containers stay "{}" and
// "[]". Tokens are copied byte for byte, so numbers and string escapes read exactly as the page
// wrote them. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stowmark::shell::services {

// `compact` laid out with `indent` spaces per level, or nullopt when it is not compact JSON as
// the page writes it: whitespace or a control character outside a string, an unterminated
// string, or containers that do not nest.
std::optional<std::string> indent_compact_json(std::string_view compact, int indent);

}  // namespace stowmark::shell::services
