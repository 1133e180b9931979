/*
 * Builds and splits service call names, and wraps a plain function as a handler that replies
 * before it returns.
 */
#include "channel/ipc.h"

namespace stowmark::channel {

IpcHandler answer_at_once(std::function<IpcResponse(const IpcRequest&)> body) {
  return
      [body = std::move(body)](const IpcRequest& request, IpcReply reply) { reply(body(request)); };
}

std::string service_call_name(const std::string& service, const std::string& operation) {
  return "plugin:" + service + "|" + operation;
}

std::optional<std::pair<std::string, std::string>> split_service_name(const std::string& name) {
  static const std::string prefix = "plugin:";
  // Searching backwards from 0 can match only at the start.
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  const auto bar = name.find('|', prefix.size());
  // Both halves must be non-empty: "plugin:fs|" and "plugin:|read_file" give nullopt.
  if (bar == std::string::npos || bar == prefix.size() || bar + 1 == name.size()) return std::nullopt;
  return std::make_pair(name.substr(prefix.size(), bar - prefix.size()), name.substr(bar + 1));
}

}  // namespace stowmark::channel
