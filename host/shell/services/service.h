// What the shell's service operations are written with: the channel's request and response
// types, the table they register into with their thread and grant, and the argument readers.
#pragma once

#include "channel/args.h"
#include "channel/command_table.h"

namespace stowmark::shell::services {

using channel::answer_at_once;
using channel::bool_arg;
using channel::CommandTable;
using channel::Grant;
using channel::invalid_args;
using channel::IpcReply;
using channel::IpcRequest;
using channel::IpcResponse;
using channel::optional_string_arg;
using channel::RunOn;
using channel::string_arg;

}  // namespace stowmark::shell::services
