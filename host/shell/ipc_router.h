// Routes one invoke from the page through the table of host calls. The page may call what
// the table grants to the main window: a service operation it does not grant is refused like
// one nobody installed, an unknown command is not found. Accepted calls carry the page's
// context (the data folder, a way to raise the window) and run where their entry says:
// main-thread entries at once, the others on the worker pool (entries marked one at a time
// still one at a time), so the window keeps drawing. Replies may arrive from any thread.
#pragma once

#include "channel/command_table.h"

namespace stowmark::shell {

class IpcRouter {
 public:
  explicit IpcRouter(const channel::CommandTable& table) : table_(table) {}

  // Called on the main thread for every accepted request.
  void dispatch(channel::IpcRequest request, channel::IpcReply reply) const;

 private:
  const channel::CommandTable& table_;
};

}  // namespace stowmark::shell
