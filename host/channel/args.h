// Reading a call's named arguments. A wrong or missing argument rejects the call with the
// shell's one message: "invalid args `<key>` for command `<call name>`: <reason>".
//
// Absent and null optional arguments both mean "not given"; extra keys are ignored. The
// decoder words its reasons like type mismatches and keeps the first failure, so arguments
// read in a command's table order decide in that order. Service operations that word their
// own reasons read through the helpers below it, which use the decoder's rules.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/ipc.h"

namespace stowmark::channel {

// The rejection text for argument `key` of `request`.
std::string invalid_args(const IpcRequest& request, std::string_view key, std::string_view why);

class ArgDecoder {
 public:
  // Reads `request`, which must outlive the decoder.
  explicit ArgDecoder(const IpcRequest& request) : request_(request) {}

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

  const IpcRequest& request_;
  std::string error_;
};

// A short description of a JSON value's type for messages ("string \"a\"", "null", ...).
std::string describe_json_type(const nlohmann::json& value);

// For operations that word their own reasons: nullopt when the argument is unusable.
// A required string; nullopt when absent, null or not a string.
std::optional<std::string> string_arg(const IpcRequest& request, std::string_view key);
// An optional string: the fallback when absent or null, nullopt when of another type.
std::optional<std::string> optional_string_arg(const IpcRequest& request, std::string_view key,
                                               std::string fallback = {});
// An optional boolean: the fallback when absent or null, nullopt for other types.
std::optional<bool> bool_arg(const IpcRequest& request, std::string_view key, bool fallback);

}  // namespace stowmark::channel
