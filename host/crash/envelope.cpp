/*
 * Turns envelope text into a header with items and back again. Parsing moves one cursor through
 * the text: the header line first, then for each item a JSON line and its payload, and the first
 * malformed piece ends the parse with a reason instead of a partial envelope. Writing goes the
 * other way and derives each length from the payload it is about to append.
 */
#include "crash/envelope.h"

namespace stowmark::crash {
namespace {

struct Reader {
  std::string_view text;
  size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  // Returns a view into the caller's text, without the break and one '\r' before it: "a\r\n" gives
  // "a". With no further break the rest of the text is the line.
  std::string_view line() {
    const auto end = text.find('\n', pos);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view result = text.substr(pos, stop - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (result.ends_with('\r')) result.remove_suffix(1);
    return result;
  }
};

std::optional<nlohmann::json> parse_object(std::string_view text) {
  // A syntax error comes back as a discarded value here, so an empty line fails like any other bad
  // JSON.
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Envelope> parse_envelope(std::string_view text, std::string* error) {
  auto fail = [&](std::string reason) -> std::optional<Envelope> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  Reader reader{text};
  Envelope envelope;
  auto header = parse_object(reader.line());
  if (!header) return fail("the envelope header is not a JSON object");
  envelope.header = std::move(*header);

  while (!reader.at_end()) {
    const std::string_view header_line = reader.line();
    if (header_line.empty()) continue;  // blank lines between items and a trailing break
    auto item_header = parse_object(header_line);
    if (!item_header) return fail("an envelope item header is not a JSON object");
    const auto type = item_header->find("type");
    if (type == item_header->end() || !type->is_string()) {
      return fail("an envelope item has no type");
    }
    EnvelopeItem item{std::move(*item_header), {}};
    const auto length = item.header.find("length");
    if (length != item.header.end() && !length->is_null()) {
      if (!length->is_number_unsigned() && !(length->is_number_integer() && *length >= 0)) {
        return fail("an envelope item length is not a non-negative integer");
      }
      const auto size = length->get<uint64_t>();
      // Comparing with the bytes left, rather than adding size to pos, keeps a huge length from
      // wrapping round.
      if (size > text.size() - reader.pos)
        return fail("an envelope item is shorter than its length");
      item.payload = std::string(text.substr(reader.pos, size));
      reader.pos += size;
      if (!reader.at_end()) {
        if (text[reader.pos] == '\r') ++reader.pos;
        if (reader.pos < text.size() && text[reader.pos] != '\n') {
          return fail("an envelope item payload runs past its length");
        }
        // After a final lone '\r' this moves pos one past the end, which at_end() still counts as
        // the end.
        ++reader.pos;
      }
    } else {
      item.payload = std::string(reader.line());
    }
    envelope.items.push_back(std::move(item));
  }
  return envelope;
}

std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string serialize_envelope(const Envelope& envelope) {
  std::string out = dump_json(envelope.header);
  out += '\n';
  for (const auto& item : envelope.items) {
    nlohmann::json header = item.header;
    // Replaces a length the item was parsed with, in a copy, so the envelope stays unchanged.
    header["length"] = item.payload.size();
    out += dump_json(header);
    out += '\n';
    out += item.payload;
    out += '\n';
  }
  return out;
}

}  // namespace stowmark::crash
