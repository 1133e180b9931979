// The report envelope: a JSON header line, then items, each a JSON header line and a payload
// of "length" bytes (or up to the next line break when the header has no length).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowmark::crash {

struct EnvelopeItem {
  nlohmann::json header;  // object with at least a string "type"
  std::string payload;
  std::string type() const { return header.value("type", ""); }
};

struct Envelope {
  nlohmann::json header = nlohmann::json::object();
  std::vector<EnvelopeItem> items;
};

// nullopt with a reason for anything that is not a well-formed envelope.
std::optional<Envelope> parse_envelope(std::string_view text, std::string* error);

// JSON text that never throws: invalid UTF-8 (an exception message, a path) is replaced.
std::string dump_json(const nlohmann::json& value);

// Writes every item with an explicit "length", so payloads may hold line breaks.
std::string serialize_envelope(const Envelope& envelope);

}  // namespace stowmark::crash
