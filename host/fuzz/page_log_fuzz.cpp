// The page's log command writes whatever text the page sends into the host log. However
// the text is made, it must become exactly one line, carrying no control character but the
// level tag's own colour codes, so it can neither forge a line nor drive the terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "channel/command_table.h"
#include "channel/ipc.h"
#include "log/host_log.h"
#include "log/log_format.h"

namespace {

namespace log = stowmark::log;
namespace channel = stowmark::channel;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_line(std::string_view line) {
  require(line.ends_with('\n'));
  size_t escapes = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    escapes += c == 0x1b;
    require(c >= 0x20 || c == 0x1b);
    require(c != 0x7f);
    if (c == 0xc2) {  // no C1 control (U+0080..U+009F) either
      const auto next = static_cast<unsigned char>(line[i + 1]);
      require(next < 0x80 || next > 0x9f);
    }
  }
  require(escapes == 2);  // the colour codes around the level name
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto level = log::level_from_number(data[0] % 7);
  check_line(log::format_line(std::chrono::system_clock::now(), level.value_or(log::Level::Info),
                              message));

  // The command itself: it answers once, whatever the level and text.
  static channel::CommandTable table = [] {
    channel::CommandTable r;
    log::register_log_service(r);
    return r;
  }();
  int answers = 0;
  table.find("plugin:log|log")
      ->handler({"plugin:log|log", {{"level", data[0] % 7}, {"message", message}}, {}, false},
                [&](channel::IpcResponse) { ++answers; });
  require(answers == 1);
  return 0;
}
