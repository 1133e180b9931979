/*
 * Adds the line break to a copy of each printed line before handing it to stdio, and sends log
 * messages through one replaceable, process-wide function pointer.
 */
#include "archive/report.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "log/host_log.h"

namespace stowmark::archive {

namespace {

void write_line(std::FILE* stream, std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  // One call per line: stdio locks the stream for its duration.
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void default_sink(LogLevel level, std::string_view message) {
  stowmark::log::log_message(
      level == LogLevel::kWarn ? stowmark::log::Level::Warn : stowmark::log::Level::Error, message);
}

// Holds no null, since set_log_sink stores default_sink instead; log_message can therefore call
// what it loads without a check.
std::atomic<LogSink> g_sink{&default_sink};

}  // namespace

void print_out(std::string_view line) { write_line(stdout, line); }
void print_err(std::string_view line) { write_line(stderr, line); }

void set_log_sink(LogSink sink) { g_sink.store(sink != nullptr ? sink : &default_sink); }

void log_message(LogLevel level, std::string_view message) { g_sink.load()(level, message); }

}  // namespace stowmark::archive
