// The path a command acts on, shared by every command that takes paths. The page's paths go
// through their check in path_policy.h, and the command then uses the normalised path that was
// judged; the command line's are the user's own and used as given. A NUL byte is refused either
// way: the system calls would stop at it and act on a shorter path than the one named.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "archive/report.h"
#include "channel/ipc.h"
#include "io/paths.h"

namespace stowmark::commands {

template <typename Check>
std::optional<std::filesystem::path> acted_on(const channel::CommandContext& context,
                                              const std::string& path, Check check) {
  if (!context.trusted) return check(context.app_data_dir, path);
  if (io::holds_nul(path)) {
    archive::print_err("Refused: a path holds a NUL byte");
    return std::nullopt;
  }
  return std::filesystem::path(path);
}

}  // namespace stowmark::commands
