/*
 * Keeps the call entries in a map by name and runs their handlers in the calling thread. Lookups
 * return pointers into that map, run_here() takes a shared lock where the entry asks for it, and
 * call_and_wait() turns the reply callback into a return value.
 */
#include "channel/command_table.h"

#include <future>
#include <mutex>

namespace stowmark::channel {

void CommandTable::add(CommandEntry entry) {
  // The key is a separate copy, so the stored entry keeps its own name.
  std::string name = entry.name;
  entries_[std::move(name)] = std::move(entry);
}

void CommandTable::add_service(const std::string& service, const std::string& operation,
                               RunOn run_on, Grant grant, IpcHandler handler) {
  add({service_call_name(service, operation), std::move(handler), run_on, false, grant});
}

const CommandEntry* CommandTable::find(const std::string& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

const CommandEntry* CommandTable::find_granted(const std::string& name) const {
  const CommandEntry* entry = find(name);
  return entry && entry->grant == Grant::MainWindow ? entry : nullptr;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

void run_here(const CommandEntry& entry, const IpcRequest& request, IpcReply reply) {
  if (!entry.one_at_a_time) {
    entry.handler(request, std::move(reply));
    return;
  }
  static std::mutex one_at_a_time;
  // Held for the whole handler, so a marked handler must not run another marked entry: the mutex
  // is not recursive.
  std::lock_guard lock(one_at_a_time);
  entry.handler(request, std::move(reply));
}

IpcResponse call_and_wait(const CommandTable& table, IpcRequest request) {
  const CommandEntry* entry = table.find(request.name);
  if (!entry) return IpcResponse::fail("command " + request.name + " not found");
  std::promise<IpcResponse> answer;
  auto answered = answer.get_future();
  run_here(*entry, request,
           [&answer](IpcResponse response) { answer.set_value(std::move(response)); });
  // Blocks until the handler has replied; without a reply pending or given, there is nothing to
  // return.
  return answered.get();
}

}  // namespace stowmark::channel
