// The dialog service's checks of the page's arguments, made before any dialog is shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "channel/command_table.h"
#include "shell/services/gtk_services.h"

namespace stowmark::shell::services {
namespace {

using channel::CommandEntry;
using channel::CommandTable;
using channel::IpcRequest;
using channel::IpcResponse;
using channel::service_call_name;

// A default path is handed to GTK, which stops at a NUL byte and would show another folder
// than the string names; the call is refused instead.
TEST(DialogService, DefaultPathsHoldingANulByteAreRefused) {
  CommandTable table;
  register_dialog_service(table);
  for (const char* op : {"open", "save"}) {
    const CommandEntry* operation = table.find(service_call_name("dialog", op));
    ASSERT_NE(operation, nullptr) << op;
    const IpcRequest request{service_call_name("dialog", op),
                             {{"defaultPath", std::string("/tmp/a\0/../b.zip", 16)}},
                             {},
                             false};
    std::optional<IpcResponse> answer;
    operation->handler(request, [&](IpcResponse response) { answer = std::move(response); });
    ASSERT_TRUE(answer.has_value()) << op;
    EXPECT_EQ(answer->kind, IpcResponse::Kind::Error) << op;
    EXPECT_EQ(answer->error, "invalid args `defaultPath` for command `plugin:dialog|" +
                                 std::string(op) + "`: the path contains a NUL character");
  }
}

}  // namespace
}  // namespace stowmark::shell::services
