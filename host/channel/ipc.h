// The invoke channel's request/response types and the registry of shell service operations.
// Named commands and service operations ("plugin:<service>|<operation>") share one channel.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace stowmark::shell {

struct IpcRequest {
  std::string name;           // "get_session_uuid" or "plugin:fs|read_file"
  nlohmann::json args;        // always a JSON object (named arguments)
  std::vector<uint8_t> body;  // raw bytes sent beside the arguments (binary calls)
  bool has_body = false;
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

// Where a handler runs: on the GTK main thread (window, dialogs, clipboard) or on the
// shell's worker pool (file and network work that must not block the window).
enum class RunOn { MainThread, Worker };

struct ServiceOperation {
  IpcHandler handler;
  RunOn run_on = RunOn::Worker;
};

// Installed service operations, keyed by "plugin:<service>|<operation>".
class ServiceRegistry {
 public:
  void add(const std::string& service, const std::string& operation, RunOn run_on,
           IpcHandler handler);
  const ServiceOperation* find(const std::string& name) const;
  // Every installed name, sorted.
  std::vector<std::string> names() const;
  static std::string key(const std::string& service, const std::string& operation) {
    return "plugin:" + service + "|" + operation;
  }

 private:
  std::map<std::string, ServiceOperation> operations_;
};

// Splits "plugin:<service>|<operation>"; nullopt for plain command names.
std::optional<std::pair<std::string, std::string>> split_service_name(const std::string& name);

}  // namespace stowmark::shell
