// Routes one invoke from the page: service operations through the capability check to the
// service registry, named commands to the command table. Decides the thread each runs on;
// replies may arrive from any thread.
#pragma once

#include "shell/ipc.h"

namespace stowmark::shell {

class IpcRouter {
 public:
  explicit IpcRouter(const ServiceRegistry& services) : services_(services) {}

  // Called on the main thread for every accepted request.
  void dispatch(IpcRequest request, IpcReply reply) const;

 private:
  const ServiceRegistry& services_;
};

}  // namespace stowmark::shell
