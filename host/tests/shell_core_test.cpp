// The shell core's pure rules: argument decoding, the capability table, the menu and the
// built-in configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app.h"
#include "commands/args.h"
#include "commands/command_table.h"
#include "config.h"
#include "handle.h"
#include "shell/capabilities.h"
#include "shell/ipc.h"
#include "shell/menu.h"

using nlohmann::json;
using stowmark::commands::ArgDecoder;

namespace {

struct DecodeCase {
  const char* name;
  json args;
  std::string expected_error;  // empty: decodes
};

std::string decode_extraction(const json& args) {
  ArgDecoder d("decompress_zip_file", args);
  d.required_string("filePath");
  d.required_string("fileTargetPath");
  d.required_bool("deleteFile");
  d.optional_string("pathToReplace");
  return d.error();
}

TEST(ArgDecoding, ExtractionArgumentsInTableOrder) {
  const std::vector<DecodeCase> cases = {
      {"complete", {{"filePath", "a.zip"}, {"fileTargetPath", "out"}, {"deleteFile", false}}, ""},
      {"null optional is absent",
       {{"filePath", "a"}, {"fileTargetPath", "b"}, {"deleteFile", true}, {"pathToReplace", nullptr}},
       ""},
      {"extra keys ignored",
       {{"filePath", "a"}, {"fileTargetPath", "b"}, {"deleteFile", true}, {"bogus", 1}}, ""},
      {"missing deleteFile",
       {{"filePath", "a"}, {"fileTargetPath", "b"}},
       "invalid args `deleteFile` for command `decompress_zip_file`: command decompress_zip_file "
       "missing required key deleteFile"},
      {"wrong type",
       {{"filePath", "a"}, {"fileTargetPath", "b"}, {"deleteFile", "yes"}},
       "invalid args `deleteFile` for command `decompress_zip_file`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"first failure wins",
       {{"filePath", 3}, {"deleteFile", "yes"}},
       "invalid args `filePath` for command `decompress_zip_file`: invalid type: integer `3`, "
       "expected a string"},
      {"optional of the wrong type",
       {{"filePath", "a"}, {"fileTargetPath", "b"}, {"deleteFile", true}, {"pathToReplace", 7}},
       "invalid args `pathToReplace` for command `decompress_zip_file`: invalid type: integer "
       "`7`, expected a string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_extraction(c.args), c.expected_error) << c.name;
  }
}

TEST(ArgDecoding, StringListsRejectNonStringItems) {
  ArgDecoder ok("package_pack", json{{"excludedFolders", {"db", "tmp"}}});
  EXPECT_EQ(ok.optional_string_list("excludedFolders"), (std::vector<std::string>{"db", "tmp"}));
  ArgDecoder bad("package_pack", json{{"excludedFolders", {"db", 1}}});
  EXPECT_FALSE(bad.optional_string_list("excludedFolders").has_value());
  EXPECT_NE(bad.error().find("invalid args `excludedFolders` for command `package_pack`"),
            std::string::npos);
}

TEST(CommandTable, HasTheNineCommandsAndRejectsBadArguments) {
  const std::vector<std::string> names = {
      "open_something",      "get_bedrock_windows_versions", "package_pack",
      "get_session_uuid",    "get_device_unique_id",         "decompress_zip_file",
      "copy_folder_command", "decompress_addon_zip_file",    "bring_to_front"};
  ASSERT_EQ(stowmark::commands::command_table().size(), names.size());
  for (const auto& name : names) EXPECT_NE(stowmark::commands::find_command(name), nullptr) << name;

  stowmark::commands::CommandContext context;
  const auto missing = stowmark::commands::run_command(
      "decompress_zip_file", json{{"filePath", "a"}, {"fileTargetPath", "b"}}, context);
  ASSERT_EQ(missing.kind, stowmark::shell::IpcResponse::Kind::Error);
  EXPECT_EQ(missing.error.rfind("invalid args `deleteFile` for command `decompress_zip_file`", 0), 0u);

  const auto unknown = stowmark::commands::run_command("rm_rf", json::object(), context);
  EXPECT_EQ(unknown.kind, stowmark::shell::IpcResponse::Kind::Error);

  const auto front = stowmark::commands::run_command("bring_to_front", json::object(), context);
  ASSERT_EQ(front.kind, stowmark::shell::IpcResponse::Kind::Json);
  EXPECT_TRUE(front.value.is_null());
}

TEST(Capabilities, AllowsOnlyTheGrantedOperations) {
  using stowmark::shell::operation_allowed;
  EXPECT_TRUE(operation_allowed("fs", "read_file"));
  EXPECT_TRUE(operation_allowed("dialog", "save"));
  EXPECT_TRUE(operation_allowed("window", "start_dragging"));
  EXPECT_TRUE(operation_allowed("sentry", "envelope"));
  EXPECT_FALSE(operation_allowed("fs", "chmod"));
  EXPECT_FALSE(operation_allowed("shell", "execute"));
  EXPECT_FALSE(operation_allowed("process", "spawn"));
  EXPECT_FALSE(operation_allowed("unknown", "read_file"));
}

// The page is granted exactly what the shell installs. A grant of an operation nobody
// installed would silently open whatever is installed under that name later; an installed
// operation left out of the grants could never be called.
TEST(Capabilities, GrantExactlyTheInstalledOperations) {
  stowmark::shell::ServiceRegistry registry;
  stowmark::get_app_builder(registry);
  const std::vector<std::string> granted = stowmark::shell::granted_operations();
  const std::vector<std::string> installed = registry.names();
  std::vector<std::string> not_installed, not_granted;
  std::set_difference(granted.begin(), granted.end(), installed.begin(), installed.end(),
                      std::back_inserter(not_installed));
  std::set_difference(installed.begin(), installed.end(), granted.begin(), granted.end(),
                      std::back_inserter(not_granted));
  EXPECT_EQ(not_installed, std::vector<std::string>{}) << "granted but not installed";
  EXPECT_EQ(not_granted, std::vector<std::string>{}) << "installed but not granted";
  EXPECT_GT(installed.size(), 50u);
}

TEST(ServiceNames, SplitsPluginNames) {
  using stowmark::shell::split_service_name;
  EXPECT_EQ(split_service_name("plugin:fs|read_file"),
            std::make_optional(std::make_pair(std::string("fs"), std::string("read_file"))));
  EXPECT_FALSE(split_service_name("get_session_uuid"));
  EXPECT_FALSE(split_service_name("plugin:fs"));
  EXPECT_FALSE(split_service_name("plugin:|x"));
  EXPECT_FALSE(split_service_name("plugin:fs|"));
}

TEST(Menu, ModelOrderAndAccelerators) {
  const auto& model = stowmark::shell::menu_model();
  ASSERT_EQ(model.size(), 4u);
  EXPECT_EQ(model[0].title, "Stowmark By Larkspan");
  EXPECT_EQ(model[1].title, "File");
  EXPECT_EQ(model[2].title, "Edit");
  EXPECT_EQ(model[3].title, "Help");
  std::vector<std::string> file_ids;
  for (const auto& item : model[1].items) file_ids.push_back(item.id);
  EXPECT_EQ(file_ids, (std::vector<std::string>{"export_file", "import_file", "save_file", "",
                                                "open_project_folder", "", "save_unfinished_package",
                                                "reset_project"}));

  using stowmark::shell::to_gtk_accelerator;
  EXPECT_EQ(to_gtk_accelerator("CmdOrCtrl+,"), "<Primary>comma");
  EXPECT_EQ(to_gtk_accelerator("CmdOrCtrl+Shift+I"), "<Primary><Shift>i");
  EXPECT_EQ(to_gtk_accelerator("CmdOrCtrl+Q"), "<Primary>q");
  EXPECT_EQ(to_gtk_accelerator(""), "");
  EXPECT_EQ(to_gtk_accelerator("Hyper+Q"), "");
}

TEST(Menu, ActionsForwardEveryItemButHideAndShow) {
  using stowmark::shell::MenuOutcome;
  std::vector<std::string> fired;
  GSimpleActionGroup* group = g_simple_action_group_new();
  stowmark::shell::add_menu_actions(G_ACTION_MAP(group),
                                    [&](const std::string& id) { fired.push_back(id); });
  const std::vector<std::string> forwarded = {
      "settings",  "check_updates", "quit",   "import_file", "save_file", "export_file",
      "open_project_folder", "save_unfinished_package", "reset_project", "report_bug", "discord"};
  for (const auto& id : forwarded) {
    g_action_group_activate_action(G_ACTION_GROUP(group), id.c_str(), nullptr);
    EXPECT_EQ(stowmark::shell::menu_outcome(id), MenuOutcome::ForwardToPage) << id;
  }
  EXPECT_EQ(fired, forwarded);
  EXPECT_EQ(stowmark::shell::menu_outcome("hide"), MenuOutcome::Minimise);
  EXPECT_EQ(stowmark::shell::menu_outcome("show"), MenuOutcome::Show);
  EXPECT_EQ(stowmark::shell::menu_outcome("copy"), MenuOutcome::Ignore);  // platform item
  EXPECT_EQ(stowmark::shell::menu_outcome("nonsense"), MenuOutcome::Ignore);
  EXPECT_FALSE(g_action_group_has_action(G_ACTION_GROUP(group), "copy"));
  g_object_unref(group);
}

TEST(Configuration, IdentityWindowAndFolders) {
  EXPECT_STREQ(stowmark::app::kProductName, "Stowmark By Larkspan");
  EXPECT_STREQ(stowmark::app::kVersion, "1.0.8");
  EXPECT_STREQ(stowmark::app::kIdentifier, "StowmarkByLarkspan");
  EXPECT_EQ(stowmark::app::kWindowWidth, 1280);
  EXPECT_EQ(stowmark::app::kWindowHeight, 800);
  EXPECT_EQ(stowmark::release_name(), "app@1.0.8");

  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test-home", 1);
  EXPECT_EQ(stowmark::resolve_app_data_dir(), std::filesystem::path("/tmp/xdg-test-home/StowmarkByLarkspan"));
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ASSERT_TRUE(stowmark::resolve_app_data_dir().has_value());
  EXPECT_NE(stowmark::resolve_app_data_dir()->string().find(".local/share/StowmarkByLarkspan"),
            std::string::npos);
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(Handle, IsSetOnce) {
  stowmark::reset_app_data_handle_for_tests();
  EXPECT_TRUE(stowmark::set_app_data_handle("/tmp/a"));
  EXPECT_FALSE(stowmark::set_app_data_handle("/tmp/b"));
  EXPECT_EQ(stowmark::app_data_handle(), std::filesystem::path("/tmp/a"));
  stowmark::reset_app_data_handle_for_tests();
}

}  // namespace
