// Where the archive routines send their messages. Lines are written whole, so messages of
// routines running on several threads at once never interleave within a line.
#pragma once

#include <string_view>

namespace stowmark::archive {

// A line on standard output / standard error (a line break is added).
void print_out(std::string_view line);
void print_err(std::string_view line);

enum class LogLevel { kWarn, kError };
using LogSink = void (*)(LogLevel level, std::string_view message);

// Messages that the archive routines send through the host's logging service (the folder copy's
// "Source path does not exist" warning and its folder-creation errors). They go to the host
// log (log/host_log.h) unless tests set another sink; set_log_sink(nullptr) restores it.
void set_log_sink(LogSink sink);
void log_message(LogLevel level, std::string_view message);

}  // namespace stowmark::archive
