// What the page sends through the invoke channel: a call name, its arguments as JSON text
// (decoded by the argument decoder and the readers built on it), and raw bytes that travel
// back as text. Whatever arrives must be decoded or refused with the usual message.
//
// Input layout: the first byte picks the mode. 0: the rest is the arguments' JSON text.
// 1: the rest is a call name. 2: the rest is bytes made into valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "channel/args.h"
#include "channel/ipc.h"
#include "shell/services/utf8.h"

namespace {

namespace channel = stowmark::channel;
namespace services = stowmark::shell::services;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// A fresh decoder per read, since the first failure of a decoder sticks.
void check_command_decoder(const nlohmann::json& args, const std::string& key) {
  const channel::IpcRequest request{"fuzz", args};
  const nlohmann::json* value = args.contains(key) ? &args.at(key) : nullptr;
  const std::string prefix = "invalid args `" + key + "` for command `fuzz`: ";
  const auto check = [&](const channel::ArgDecoder& decoder, bool expect_failure) {
    require(decoder.failed() == expect_failure);
    require(decoder.failed() == !decoder.error().empty());
    if (decoder.failed()) require(decoder.error().starts_with(prefix));
  };
  {
    channel::ArgDecoder decoder(request);
    const std::string text = decoder.required_string(key);
    check(decoder, !value || !value->is_string());
    if (!decoder.failed()) require(text == value->get<std::string>());
  }
  {
    channel::ArgDecoder decoder(request);
    decoder.required_bool(key);
    check(decoder, !value || !value->is_boolean());
  }
  {
    channel::ArgDecoder decoder(request);
    const auto text = decoder.optional_string(key);
    check(decoder, value && !value->is_null() && !value->is_string());
    require(text.has_value() == (value && value->is_string()));
  }
  {
    channel::ArgDecoder decoder(request);
    decoder.optional_bool(key);
    check(decoder, value && !value->is_null() && !value->is_boolean());
  }
  {
    channel::ArgDecoder decoder(request);
    const auto list = decoder.optional_string_list(key);
    if (list) require(value && value->is_array() && list->size() == value->size());
    require(decoder.failed() == !decoder.error().empty());
  }
  if (value) (void)channel::describe_json_type(*value);
}

void check_service_readers(const nlohmann::json& args, const std::string& key) {
  const channel::IpcRequest request{"plugin:fuzz|call", args, {}, false};
  const nlohmann::json* value = args.contains(key) ? &args.at(key) : nullptr;
  const bool given = value && !value->is_null();
  const auto text = channel::string_arg(request, key);
  require(text.has_value() == (given && value->is_string()));
  if (text) require(*text == value->get<std::string>());
  const auto optional = channel::optional_string_arg(request, key, "fallback");
  require(optional.has_value() == (!given || value->is_string()));
  if (optional && !given) require(*optional == "fallback");
  const auto flag = channel::bool_arg(request, key, true);
  require(flag.has_value() == (!given || value->is_boolean()));
  require(channel::invalid_args(request, key, "why").starts_with("invalid args `" + key + "`"));
}

void fuzz_arguments(const std::string& text) {
  const auto args = nlohmann::json::parse(text, nullptr, false);
  if (args.is_discarded()) return;
  std::vector<std::string> keys = {"path", "", "missing"};
  if (args.is_object()) {
    for (const auto& item : args.items()) keys.push_back(item.key());
  }
  for (const auto& key : keys) {
    check_command_decoder(args, key);
    check_service_readers(args, key);
  }
}

void fuzz_call_name(const std::string& name) {
  const auto split = channel::split_service_name(name);
  if (!split) return;
  const auto& [service, operation] = *split;
  require(!service.empty() && !operation.empty());
  require(channel::service_call_name(service, operation) == name);
}

// The JSON writer that answers the page refuses ill-formed UTF-8 (NUL is fine).
bool is_utf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

void fuzz_bytes(const std::string& bytes) {
  const std::string text = services::to_valid_utf8(bytes);
  require(is_utf8(text));
  if (is_utf8(bytes)) require(text == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      fuzz_arguments(rest);
      break;
    case 1:
      fuzz_call_name(rest);
      break;
    default:
      fuzz_bytes(rest);
      break;
  }
  return 0;
}
