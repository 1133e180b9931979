// The invoke channel's request/response types. Named host commands ("get_session_uuid") and
// shell service operations ("plugin:<service>|<operation>") travel the same way: a name, one
// JSON object of named arguments, optional raw bytes, and who is calling.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stowmark::channel {

// What a call knows about its caller. The page's calls carry the data folder and a way to
// raise the window; the command line's are the user's own.
struct CommandContext {
  std::filesystem::path app_data_dir;  // the data folder; empty when unknown
  // Calls from the command line are the user's own and skip the page's path checks.
  bool trusted = false;
  // Presents and focuses the main window; empty when there is none.
  std::function<void()> bring_to_front;
  // Sends an event to the page (progress of long jobs), from any thread; empty when no page
  // listens (the command line).
  std::function<void(const std::string& event, const nlohmann::json& payload)> emit_event;
};

// Fields left out of a braced initialiser take their defaults: no body, an unknown caller.
struct IpcRequest {
  std::string name;             // "get_session_uuid" or "plugin:fs|read_file"
  nlohmann::json args{};        // always a JSON object (named arguments)
  std::vector<uint8_t> body{};  // raw bytes sent beside the arguments (binary calls)
  bool has_body = false;
  CommandContext context{};
};

struct IpcResponse {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  nlohmann::json value;        // Kind::Json
  std::vector<uint8_t> bytes;  // Kind::Bytes
  std::string error;           // Kind::Error: the rejection string the page receives

  static IpcResponse json(nlohmann::json v) { return {Kind::Json, std::move(v), {}, {}}; }
  static IpcResponse raw(std::vector<uint8_t> b) { return {Kind::Bytes, {}, std::move(b), {}}; }
  static IpcResponse fail(std::string message) { return {Kind::Error, {}, {}, std::move(message)}; }
};

// Answers one request exactly once; may be called from any thread.
using IpcReply = std::function<void(IpcResponse)>;
using IpcHandler = std::function<void(const IpcRequest&, IpcReply)>;

// A handler whose answer is ready when `body` returns (most of them).
IpcHandler answer_at_once(std::function<IpcResponse(const IpcRequest&)> body);

// "plugin:<service>|<operation>", the name a service operation is called by.
std::string service_call_name(const std::string& service, const std::string& operation);
// Splits "plugin:<service>|<operation>"; nullopt for plain command names.
std::optional<std::pair<std::string, std::string>> split_service_name(const std::string& name);

}  // namespace stowmark::channel
