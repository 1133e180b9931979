// How one host log record becomes one line, and which records are kept at all. Pure
// functions, so the exact line shape and the filtering rules can be checked in isolation.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace stowmark::log {

// Numbered as the page numbers them in its log command (1 trace ... 5 error).
enum class Level { Trace = 1, Debug = 2, Info = 3, Warn = 4, Error = 5 };

std::optional<Level> level_from_number(long long number);

// Error, warn and info are kept; debug and trace never reach an output. Records from the
// mDNS discovery module are noise the user cannot act on and are dropped by target.
bool is_recorded(Level level, std::string_view target);

// "[2024-05-01][13:04:05.123][\x1b[92mINFO\x1b[0m][STOWMARK] message\n", local time.
// The colour escapes are written unconditionally so the file and a redirected standard
// output carry the same bytes as a terminal. The message goes through escape_controls: it
// often carries text from the page or from disk, which must not be able to start a line of
// its own or send escape codes to the terminal.
std::string format_line(std::chrono::system_clock::time_point when, Level level,
                        std::string_view message);

// The message with every control character written out readably: "\n", "\r" and "\t" as
// a backslash and a letter, other C0 controls, DEL and the C1 controls (U+0080 to U+009F,
// which some terminals obey too) as "\xHH" per byte. Everything else, other UTF-8 text
// included, is kept as it is.
std::string escape_controls(std::string_view message);

// Local date and time as "%Y-%m-%d_%H-%M-%S", used in log file names.
std::string file_time_stamp(std::chrono::system_clock::time_point when);

}  // namespace stowmark::log
