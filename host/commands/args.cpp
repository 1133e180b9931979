/*
 * Turns a JSON object of named arguments into typed values while remembering the first thing that
 * went wrong. The getters do not throw for a missing or mistyped key: they record the failure and
 * return an empty or false value, so a command can read all its arguments in a row and test
 * failed() once. Values read before that test must not be acted on.
 */
#include "commands/args.h"

namespace stowmark::commands {

std::string describe_json_type(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      // dump() adds the quotes and escapes, so the text abc is described as string "abc".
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

ArgDecoder::ArgDecoder(std::string command, const nlohmann::json& args)
    : command_(std::move(command)), args_(args) {}

const nlohmann::json* ArgDecoder::lookup(const std::string& key) const {
  // Arguments that are not an object behave as if every key were absent, so required keys fail and
  // optional ones are not given.
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

void ArgDecoder::fail(const std::string& key, const std::string& reason) {
  if (failed()) return;  // the first failure wins
  error_ = "invalid args `" + key + "` for command `" + command_ + "`: " + reason;
}

// For {"path": 3} where a string is wanted, the reason reads: invalid type: integer `3`, expected
// a string.
void ArgDecoder::type_error(const std::string& key, const nlohmann::json& value,
                            const char* expected) {
  fail(key, "invalid type: " + describe_json_type(value) + ", expected " + expected);
}

std::string ArgDecoder::required_string(const std::string& key) {
  const auto* value = lookup(key);
  if (!value) {
    fail(key, "command " + command_ + " missing required key " + key);
    return {};
  }
  if (!value->is_string()) {
    type_error(key, *value, "a string");
    return {};
  }
  return value->get<std::string>();
}

// The false returned on failure looks like a real false; only failed() tells them apart.
bool ArgDecoder::required_bool(const std::string& key) {
  const auto* value = lookup(key);
  if (!value) {
    fail(key, "command " + command_ + " missing required key " + key);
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
    // A wrong type is a failure even for an optional key, though the return value is the same as
    // for an absent one.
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

// An empty array gives an empty list, not nullopt. One item of another type rejects the whole
// list: ["a", 3] fails with a message that describes the 3.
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

}  // namespace stowmark::commands
