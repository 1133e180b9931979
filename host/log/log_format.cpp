/*
 * Turns a time, a level and a message into one finished log line, and decides by level and target
 * whether a record is kept. format_line joins the local time, the coloured level name and the
 * message as escape_controls returns it, so the only raw newline is the one it appends itself.
 * File name stamps go through the same local_time and format_time helpers. No state is kept
 * between calls.
 */
#include "log/log_format.h"

#include <cstdio>
#include <ctime>

namespace stowmark::log {
namespace {

std::tm local_time(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  // localtime_r fills the caller's struct, where localtime would share one static buffer between
  // threads.
  localtime_r(&seconds, &parts);
  return parts;
}

std::string format_time(const std::tm& parts, const char* pattern) {
  char buffer[64];
  // strftime returns 0 when the result does not fit, which gives an empty string; the longest
  // pattern used here needs 21 characters.
  const size_t length = std::strftime(buffer, sizeof buffer, pattern, &parts);
  return std::string(buffer, length);
}

std::string_view colour_of(Level level) {
  switch (level) {
    case Level::Error:
      return "31";
    case Level::Warn:
      return "33";
    case Level::Info:
      return "92";
    case Level::Debug:
      return "34";
    case Level::Trace:
      return "35";
  }
  return "0";
}

std::string_view name_of(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "INFO";
}

}  // namespace

std::optional<Level> level_from_number(long long number) {
  // The range check must come before the cast, since the number can come from the page and later
  // code switches on the enumerators.
  if (number < 1 || number > 5) return std::nullopt;
  return static_cast<Level>(number);
}

bool is_recorded(Level level, std::string_view target) {
  if (static_cast<int>(level) < static_cast<int>(Level::Info)) return false;
  // A prefix match, so targets that merely begin with this name are dropped too.
  return !target.starts_with("mdns_sd");
}

std::string format_line(std::chrono::system_clock::time_point when, Level level,
                        std::string_view message) {
  const std::tm parts = local_time(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
  char fraction[8];
  // Adding 1000 before the second remainder keeps the value within 0 to 999 even for a time before
  // the epoch, so it always fits three digits.
  std::snprintf(fraction, sizeof fraction, ".%03d",
                static_cast<int>((millis.count() + 1000) % 1000));

  std::string line;
  line.reserve(message.size() + 64);
  // The second bracket stays open so that the milliseconds can follow the seconds: "[13:04:05" and
  // ".123" join before "]".
  line += format_time(parts, "[%Y-%m-%d][%H:%M:%S");
  line += fraction;
  line += "][\x1b[";
  line += colour_of(level);
  line += 'm';
  line += name_of(level);
  line += "\x1b[0m][STOWMARK] ";
  line += escape_controls(message);
  line += '\n';
  return line;
}

std::string escape_controls(std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(message.size());
  // Writes the high half of the byte, then the low half: 0x1b gives "\x1b".
  const auto hex_byte = [&](unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
  };
  for (size_t i = 0; i < message.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the `< 0x20` test and get
    // all non-ASCII text escaped.
    const auto c = static_cast<unsigned char>(message[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      hex_byte(c);
    } else if (c == 0xc2 && i + 1 < message.size() &&
               static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(message[i + 1]) <= 0x9f) {
      hex_byte(c);  // U+0080..U+009F in UTF-8
      hex_byte(static_cast<unsigned char>(message[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string file_time_stamp(std::chrono::system_clock::time_point when) {
  return format_time(local_time(when), "%Y-%m-%d_%H-%M-%S");
}

}  // namespace stowmark::log
