// The host log: one process-wide sink that writes each kept record as one line to standard
// output and to this start's log file. Records logged before init_host_log are dropped.
// Messages that commands print straight to standard output or error do not pass through
// here and never reach the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "log/log_format.h"

namespace stowmark::channel {
class CommandTable;
}

namespace stowmark::log {

// Opens (creating when needed) this start's file in log_folder and installs the sink.
// The sink is installed even when the file cannot be opened (a read-only or damaged data
// folder must not keep the app from starting): it then writes to standard output only, and
// its first line, a warning, says why. The result tells whether the file is in use; *error
// holds the reason when it is not.
bool init_host_log(const std::filesystem::path& log_folder, std::string* error);

// Closes the file and uninstalls the sink (tests; the host keeps the log until exit).
void shutdown_host_log();

// The file this process writes, empty before init_host_log.
std::filesystem::path host_log_file();

void log_message(Level level, std::string_view message, std::string_view target = "stowmark");
inline void log_info(std::string_view message) { log_message(Level::Info, message); }
inline void log_warn(std::string_view message) { log_message(Level::Warn, message); }
inline void log_error(std::string_view message) { log_message(Level::Error, message); }
inline void log_debug(std::string_view message) { log_message(Level::Debug, message); }

// "plugin:log|log": the page's log lines, {level 1..5, message, location?, file?, line?,
// keyValues?}; answers null. Only level and message reach the line.
void register_log_service(channel::CommandTable& table);

}  // namespace stowmark::log
