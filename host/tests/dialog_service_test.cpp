// The dialog service's checks of the page's arguments, made before any dialog is shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/ipc.h"
#include "shell/services/gtk_services.h"

namespace stowmark::shell::services {
namespace {

// A default path is handed to GTK, which stops at a NUL byte and would show another folder
// than the string names; the call is refused instead.
TEST(DialogService, DefaultPathsHoldingANulByteAreRefused) {
  ServiceRegistry registry;
  register_dialog_service(registry);
  for (const char* op : {"open", "save"}) {
    const ServiceOperation* operation = registry.find(ServiceRegistry::key("dialog", op));
    ASSERT_NE(operation, nullptr) << op;
    const IpcRequest request{ServiceRegistry::key("dialog", op),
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
