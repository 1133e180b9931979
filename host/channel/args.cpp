/*
 * Decodes named JSON arguments of a call. Each typed read looks its key up, checks the JSON type
 * and either returns the value or records a rejection text in the decoder, which later failures
 * leave unchanged. A failed read still returns an ordinary-looking value, so callers have to ask
 * failed() before they use what they read. The free helpers at the end run a short-lived decoder
 * for one argument and turn its outcome into an optional, dropping the text.
 */
#include "channel/args.h"

namespace stowmark::channel {

std::string invalid_args(const IpcRequest& request, std::string_view key, std::string_view why) {
  return "invalid args `" + std::string(key) + "` for command `" + request.name +
         "`: " + std::string(why);
}

// Scalars are shown with their value, so 5 gives "integer `5`", while arrays and objects give only
// their kind, which keeps large contents out of the message.
std::string describe_json_type(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      return "string " + value.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// Arguments that are not a JSON object count as having no keys. The pointer refers into the
// request, so it is valid only while those arguments stay unchanged.
const nlohmann::json* ArgDecoder::lookup(const std::string& key) const {
  const nlohmann::json& args = request_.args;
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

void ArgDecoder::fail(const std::string& key, const std::string& reason) {
  if (failed()) return;  // the first failure wins
  error_ = invalid_args(request_, key, reason);
}

void ArgDecoder::type_error(const std::string& key, const nlohmann::json& value,
                            const char* expected) {
  fail(key, "invalid type: " + describe_json_type(value) + ", expected " + expected);
}

std::string ArgDecoder::required_string(const std::string& key) {
  const auto* value = lookup(key);
  // An explicit null is found by the lookup, so it is reported as a wrong type, not as a missing
  // key.
  if (!value) {
    fail(key, "command " + request_.name + " missing required key " + key);
    return {};
  }
  if (!value->is_string()) {
    type_error(key, *value, "a string");
    return {};
  }
  return value->get<std::string>();
}

bool ArgDecoder::required_bool(const std::string& key) {
  const auto* value = lookup(key);
  if (!value) {
    fail(key, "command " + request_.name + " missing required key " + key);
    // The same false can come from a valid argument; only failed() tells them apart.
    return false;
  }
  if (!value->is_boolean()) {
    type_error(key, *value, "a boolean");
    return false;
  }
  return value->get<bool>();
}

std::optional<std::string> ArgDecoder::optional_string(const std::string& key) {
  const auto* value = lookup(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    type_error(key, *value, "a string");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<bool> ArgDecoder::optional_bool(const std::string& key) {
  const auto* value = lookup(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) {
    type_error(key, *value, "a boolean");
    return std::nullopt;
  }
  return value->get<bool>();
}

// The list is taken whole or not at all: one item of another type rejects it, with the message
// naming the list's key and the item's type. An empty array gives an empty list, which differs
// from nullopt.
std::optional<std::vector<std::string>> ArgDecoder::optional_string_list(const std::string& key) {
  const auto* value = lookup(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_array()) {
    type_error(key, *value, "a sequence");
    return std::nullopt;
  }
  std::vector<std::string> items;
  for (const auto& item : *value) {
    if (!item.is_string()) {
      type_error(key, item, "a string");
      return std::nullopt;
    }
    items.push_back(item.get<std::string>());
  }
  return items;
}

std::optional<std::string> string_arg(const IpcRequest& request, std::string_view key) {
  ArgDecoder decoder(request);
  return decoder.optional_string(std::string(key));  // nullopt for absent, null and mistyped
}

std::optional<std::string> optional_string_arg(const IpcRequest& request, std::string_view key,
                                               std::string fallback) {
  ArgDecoder decoder(request);
  const auto value = decoder.optional_string(std::string(key));
  // nullopt from the decoder means either "not given" or "wrong type"; this check separates them,
  // so the fallback replaces only an absent or null argument.
  if (decoder.failed()) return std::nullopt;
  return value.value_or(std::move(fallback));
}

std::optional<bool> bool_arg(const IpcRequest& request, std::string_view key, bool fallback) {
  ArgDecoder decoder(request);
  const auto value = decoder.optional_bool(std::string(key));
  if (decoder.failed()) return std::nullopt;
  return value.value_or(fallback);
}

}  // namespace stowmark::channel
