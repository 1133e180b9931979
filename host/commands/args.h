// Decoding of a command's named arguments. Keys are looked up in the JSON object in the
// order the command reads them; the first missing or mistyped required key decides the
// rejection "invalid args `<key>` for command `<command>`: <reason>". Absent and null
// optional arguments both mean "not given"; extra keys are ignored.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace stowmark::commands {

class ArgDecoder {
 public:
  ArgDecoder(std::string command, const nlohmann::json& args);

  std::string required_string(const std::string& key);
  bool required_bool(const std::string& key);
  std::optional<std::string> optional_string(const std::string& key);
  std::optional<bool> optional_bool(const std::string& key);
  std::optional<std::vector<std::string>> optional_string_list(const std::string& key);

  bool failed() const { return !error_.empty(); }
  // The rejection text of the first failure ("" when none).
  const std::string& error() const { return error_; }

 private:
  const nlohmann::json* lookup(const std::string& key) const;
  void fail(const std::string& key, const std::string& reason);
  void type_error(const std::string& key, const nlohmann::json& value, const char* expected);

  std::string command_;
  nlohmann::json args_;  // a copy: decoders outlive temporaries handed to them
  std::string error_;
};

// A short description of a JSON value's type for messages ("a string", "null", ...).
std::string describe_json_type(const nlohmann::json& value);

}  // namespace stowmark::commands
