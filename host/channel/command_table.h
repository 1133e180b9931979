// The one table of host calls: every named command and every service operation the page
// (or `stowmark invoke`) can reach, each with its handler, the thread it runs on and whether
// the page may call it. The same thread policy holds for all of them.
//
// Grants are stated per entry, and an entry added without one is refused to the page, so
// nothing becomes callable by being installed alone. The main window's capability is the set
// of granted service operations, read off the table; the host commands are granted too, and
// their own argument and path checks apply.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "channel/ipc.h"

namespace stowmark::channel {

// Where a handler runs: on the GTK main thread (window, dialogs, clipboard) or on the worker
// pool (file and network work that must not block the window).
enum class RunOn { MainThread, Worker };

// Whether the page in the main window may call an entry.
enum class Grant { None, MainWindow };

struct CommandEntry {
  std::string name;  // "get_session_uuid" or "plugin:fs|read_file"
  IpcHandler handler;
  RunOn run_on = RunOn::Worker;
  // Runs one at a time with every other entry so marked (the extraction and copy commands,
  // which must not interleave); the handler must answer before it returns.
  bool one_at_a_time = false;
  Grant grant = Grant::None;
};

class CommandTable {
 public:
  // Adds `entry`, replacing an entry of the same name.
  void add(CommandEntry entry);
  // Adds the service operation "plugin:<service>|<operation>".
  void add_service(const std::string& service, const std::string& operation, RunOn run_on,
                   Grant grant, IpcHandler handler);

  const CommandEntry* find(const std::string& name) const;
  // The entry the page in the main window may call under `name`; nullptr when there is no
  // such entry or it is not granted.
  const CommandEntry* find_granted(const std::string& name) const;
  // Every entry's name, sorted.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandEntry> entries_;
};

// Runs `entry`'s handler in the calling thread, one at a time with every other entry so
// marked (the lock is process-wide: the page's calls and the command line's share it). Where
// the calling thread is follows the entry's RunOn; the page's router sees to that.
void run_here(const CommandEntry& entry, const IpcRequest& request, IpcReply reply);

// Runs the call named by `request` in the calling thread and waits for its answer; "command
// <name> not found" when the table has no such entry. For the command line and tests, with
// entries that answer without the main loop (every host command does).
IpcResponse call_and_wait(const CommandTable& table, IpcRequest request);

}  // namespace stowmark::channel
