#include "shell/ipc.h"

namespace stowmark::shell {

void ServiceRegistry::add(const std::string& service, const std::string& operation, RunOn run_on,
                          IpcHandler handler) {
  operations_[key(service, operation)] = ServiceOperation{std::move(handler), run_on};
}

const ServiceOperation* ServiceRegistry::find(const std::string& name) const {
  const auto it = operations_.find(name);
  return it == operations_.end() ? nullptr : &it->second;
}

std::vector<std::string> ServiceRegistry::names() const {
  std::vector<std::string> names;
  names.reserve(operations_.size());
  for (const auto& [name, operation] : operations_) names.push_back(name);
  return names;
}

std::optional<std::pair<std::string, std::string>> split_service_name(const std::string& name) {
  static const std::string prefix = "plugin:";
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  const auto bar = name.find('|', prefix.size());
  if (bar == std::string::npos || bar == prefix.size() || bar + 1 == name.size()) return std::nullopt;
  return std::make_pair(name.substr(prefix.size(), bar - prefix.size()), name.substr(bar + 1));
}

}  // namespace stowmark::shell
