// The shell core's pure rules: argument decoding, the table of host calls with its grants,
// the menu and the built-in configuration.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "base/config.h"
#include "base/data_folder.h"
#include "channel/args.h"
#include "channel/command_table.h"
#include "commands/command_table.h"
#include "shell/ipc_router.h"
#include "shell/menu.h"

using nlohmann::json;
using stowmark::channel::ArgDecoder;
using stowmark::channel::call_and_wait;
using stowmark::channel::CommandEntry;
using stowmark::channel::CommandTable;
using stowmark::channel::Grant;
using stowmark::channel::IpcRequest;
using stowmark::channel::IpcResponse;
using stowmark::channel::RunOn;

namespace {

// One row of the decoding table: `args` goes whole into decode_extraction, and `expected_error` is
// compared with the full text that comes back. `name` only labels a failure, so that a failing row
// can be told from the others.
struct DecodeCase {
  const char* name;
  json args;
  std::string expected_error;  // empty: decodes
};

// Asks one decoder for four keys, drops the values and hands back only the error the decoder kept.
// The order of the calls is part of what is tested: with filePath 3, fileTargetPath absent and
// deleteFile "yes", three keys are bad, and the text expected is the one for filePath, the first
// asked for.
std::string decode_extraction(const json& args) {
  const IpcRequest request{"decompress_zip_file", args};
  ArgDecoder d(request);
  d.required_string("filePath");
  d.required_string("fileTargetPath");
  d.required_bool("deleteFile");
  d.optional_string("pathToReplace");
  return d.error();
}

TEST(ArgDecoding, ExtractionArgumentsInTableOrder) {
  // The error texts are compared in full, so wording and quoting both count: a rejected string is
  // shown in double quotes (`string "yes"`), a rejected integer in backticks. A null optional
  // passes like an absent one, but an optional that is present with the wrong type still fails.
  const std::vector<DecodeCase> cases = {
      {"complete", {{"filePath", "a.zip"}, {"fileTargetPath", "out"}, {"deleteFile", false}}, ""},
      {"null optional is absent",
       {{"filePath", "a"},
        {"fileTargetPath", "b"},
        {"deleteFile", true},
        {"pathToReplace", nullptr}},
       ""},
      {"extra keys ignored",
       {{"filePath", "a"}, {"fileTargetPath", "b"}, {"deleteFile", true}, {"bogus", 1}},
       ""},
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
  // In nlohmann's brace syntax the pair with a string first becomes an object member, while {"db",
  // "tmp"}, whose elements are not pairs themselves, becomes an array. The argument is thus
  // {"excludedFolders": ["db", "tmp"]}.
  const IpcRequest good_list{"package_pack", json{{"excludedFolders", {"db", "tmp"}}}};
  ArgDecoder ok(good_list);
  EXPECT_EQ(ok.optional_string_list("excludedFolders"), (std::vector<std::string>{"db", "tmp"}));
  const IpcRequest bad_list{"package_pack", json{{"excludedFolders", {"db", 1}}}};
  ArgDecoder bad(bad_list);
  // One bad item fails the whole list: ["db", 1] gives no value at all, not a list holding just
  // "db".
  EXPECT_FALSE(bad.optional_string_list("excludedFolders").has_value());
  // Only the part that names the key and the command is held fixed here; the reason that follows
  // it may be worded freely.
  EXPECT_NE(bad.error().find("invalid args `excludedFolders` for command `package_pack`"),
            std::string::npos);
}

TEST(CommandTable, HasTheHostCommandsAndRejectsBadArguments) {
  // Async commands run in parallel on the workers; sync ones one at a time there, so the
  // window keeps drawing; bring_to_front on the main thread.
  struct Expected {
    const char* name;
    RunOn run_on;
    bool one_at_a_time;
  };
  const std::vector<Expected> commands = {
      {"open_something", RunOn::Worker, false},
      {"get_bedrock_windows_versions", RunOn::Worker, false},
      {"package_pack", RunOn::Worker, false},
      {"get_session_uuid", RunOn::Worker, false},
      {"get_device_unique_id", RunOn::Worker, false},
      {"decompress_zip_file", RunOn::Worker, true},
      {"copy_folder_command", RunOn::Worker, true},
      {"decompress_addon_zip_file", RunOn::Worker, true},
      // Beside the extraction and copy that wait for it: never one at a time with them.
      {"stage_import_content", RunOn::Worker, false},
      {"discard_staged_content", RunOn::Worker, false},
      {"bring_to_front", RunOn::MainThread, false},
      {"list_archive_entries", RunOn::Worker, false},
      {"read_archive_entry", RunOn::Worker, false},
      {"read_archive_entries", RunOn::Worker, false},
      {"write_pack_archive", RunOn::Worker, false},
  };
  const CommandTable& table = stowmark::commands::command_table();
  // The count is checked first because the loop below looks up only the expected names: an
  // additional command in the table would pass it unnoticed. A command renamed at the same count
  // fails its lookup instead.
  ASSERT_EQ(table.names().size(), commands.size());
  for (const auto& command : commands) {
    const CommandEntry* entry = table.find_granted(command.name);
    // Stops the test here, since the next checks read through the pointer.
    ASSERT_NE(entry, nullptr) << command.name;
    EXPECT_EQ(entry->run_on, command.run_on) << command.name;
    EXPECT_EQ(entry->one_at_a_time, command.one_at_a_time) << command.name;
  }

  // Goes to the table directly, without the router. The key deleteFile is left out, and the answer
  // has to be the decoder's error, so the paths "a" and "b" need not exist.
  const auto missing = call_and_wait(
      table, IpcRequest{"decompress_zip_file", json{{"filePath", "a"}, {"fileTargetPath", "b"}}});
  ASSERT_EQ(missing.kind, IpcResponse::Kind::Error);
  // rfind with position 0 can match only at the very start, so this is a prefix test; the rest of
  // the message is left open.
  EXPECT_EQ(missing.error.rfind("invalid args `deleteFile` for command `decompress_zip_file`", 0),
            0u);

  const auto unknown = call_and_wait(table, IpcRequest{"rm_rf", json::object()});
  EXPECT_EQ(unknown.kind, IpcResponse::Kind::Error);

  // A command with nothing to return still answers as Json, holding null, so success is told from
  // failure by the kind and not by the value.
  const auto front = call_and_wait(table, IpcRequest{"bring_to_front", json::object()});
  ASSERT_EQ(front.kind, IpcResponse::Kind::Json);
  EXPECT_TRUE(front.value.is_null());
}

// Every call the app installs, as the page reaches them.
const CommandTable& app_table() {
  // Filled once, on the first call, and then shared by the tests that ask for it. It is const, so
  // a test that needs entries of its own builds a separate CommandTable, as the router tests do.
  static const CommandTable table = [] {
    CommandTable calls;
    stowmark::install_host_calls(calls);
    return calls;
  }();
  return table;
}

TEST(Capabilities, AllowsOnlyTheGrantedOperations) {
  // Only looks the name up and runs nothing. The answer is the same null for an unknown operation
  // of a known service (`fs|chmod`) and for a service that does not exist (`unknown|read_file`).
  const auto allowed = [](const char* name) { return app_table().find_granted(name) != nullptr; };
  EXPECT_TRUE(allowed("plugin:fs|read_file"));
  EXPECT_TRUE(allowed("plugin:dialog|save"));
  EXPECT_TRUE(allowed("plugin:window|start_dragging"));
  EXPECT_TRUE(allowed("plugin:sentry|envelope"));
  EXPECT_FALSE(allowed("plugin:fs|chmod"));
  EXPECT_FALSE(allowed("plugin:shell|execute"));
  EXPECT_FALSE(allowed("plugin:process|spawn"));
  EXPECT_FALSE(allowed("plugin:unknown|read_file"));
}

// The main window's capability, read off the table: every installed service operation is
// granted (one left out could never be called), and the grants are exactly these. A new
// operation is granted only where it is registered, and shows up here.
TEST(Capabilities, GrantExactlyTheInstalledOperations) {
  std::vector<std::string> installed, granted;
  for (const auto& name : app_table().names()) {
    // A plain command name such as get_session_uuid has no service part, so it does not split and
    // is left out of both lists.
    if (!stowmark::channel::split_service_name(name)) continue;
    installed.push_back(name);
    if (app_table().find_granted(name)) granted.push_back(name);
  }
  // Both lists are filled in one walk over names(), so they can differ only by operations that
  // have no grant, and the failure output shows which.
  EXPECT_EQ(granted, installed) << "installed but not granted";
  // Two empty lists would also be equal, so this catches a table that was not filled. The list
  // below adds up to 73 operations, well above the bound.
  EXPECT_GT(installed.size(), 50u);
  // Compared element by element with the order names() gives, so position matters: services run
  // alphabetically, and so do the operations within each. A new operation has to be put in its
  // sorted place, not at the end.
  const std::vector<std::pair<std::string, std::vector<std::string>>> capability = {
      {"app", {"bundle_type", "identifier", "name", "shell_version", "version"}},
      {"clipboard", {"read_image", "read_text", "write_image", "write_text"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs", {"copy_file",       "create",          "exists",
              "lstat",           "mkdir",           "open",
              "read_dir",        "read_dir_files",  "read_dir_recursive",
              "read_file",       "read_files",      "read_text_file",
              "remove",          "rename",          "stat",
              "write",           "write_file",      "write_json_file",
              "write_text_file", "write_text_files"}},
      {"http", {"fetch"}},
      {"launch", {"take_open_paths"}},
      {"log", {"log"}},
      {"os",
       {"arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform", "version"}},
      {"path", {"resolve_directory"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"sentry", {"breadcrumb", "envelope"}},
      {"shell", {"open"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"window",
       {"close", "hide", "is_focused", "is_fullscreen", "is_maximized", "maximize", "minimize",
        "set_focus", "show", "start_dragging", "toggle_maximize", "unmaximize", "unminimize"}},
  };
  std::vector<std::string> expected;
  for (const auto& [service, operations] : capability) {
    for (const auto& operation : operations) {
      // Joins the two parts into the form the page uses, the reverse of split_service_name: "fs"
      // and "read_file" become "plugin:fs|read_file".
      expected.push_back(stowmark::channel::service_call_name(service, operation));
    }
  }
  EXPECT_EQ(granted, expected);
}

// The page reaches an entry only through its grant; the texts are the shell's own.
TEST(IpcRouter, RunsOnlyGrantedEntriesWithThePageContext) {
  CommandTable table;
  std::vector<std::string> ran;
  // Builds entries that differ only in name and grant. The handler notes that it ran and answers
  // with the `trusted` flag of the context it was given, which lets the test read back what the
  // router passed on. It holds `ran` by reference, so that list must exist for as long as entries
  // are called.
  const auto entry = [&](const std::string& name, Grant grant) {
    return CommandEntry{name,
                        [&ran](const IpcRequest& request, stowmark::channel::IpcReply reply) {
                          ran.push_back(request.name);
                          reply(IpcResponse::json(request.context.trusted));
                        },
                        RunOn::MainThread, false, grant};
  };
  table.add(entry("plugin:test|granted", Grant::MainWindow));
  table.add(entry("plugin:test|hidden", Grant::None));
  table.add(entry("granted_command", Grant::MainWindow));
  table.add(entry("hidden_command", Grant::None));
  const stowmark::shell::IpcRouter router(table);
  const auto call = [&](const std::string& name) {
    std::optional<IpcResponse> answer;
    // The callback writes to a local of this lambda, so it must have run by the time dispatch
    // returns. A worker entry called this way could write after `answer` is gone. An empty result
    // means that no answer came.
    router.dispatch(IpcRequest{name, json::object()}, [&](IpcResponse r) { answer = r; });
    return answer;  // main-thread entries and refusals answer at once
  };
  // The form of the name picks the text: service calls are refused as "test.hidden not allowed",
  // plain commands as "not found". An entry without a grant and one that does not exist get the
  // same wording, so the page cannot tell from the text which it hit.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"plugin:test|hidden", "test.hidden not allowed on window \"main\""},
      {"plugin:test|missing", "test.missing not allowed on window \"main\""},
      {"hidden_command", "command hidden_command not found"},
      {"missing_command", "command missing_command not found"},
  };
  for (const auto& [name, error] : refused) {
    const auto answer = call(name);
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->kind, IpcResponse::Kind::Error) << name;
    EXPECT_EQ(answer->error, error);
  }
  for (const char* name : {"plugin:test|granted", "granted_command"}) {
    const auto answer = call(name);
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->value, false) << name << ": the page's calls are not trusted";
  }
  // Stronger than checking the errors alone: a handler that ran before its call was refused would
  // show up here.
  EXPECT_EQ(ran, (std::vector<std::string>{"plugin:test|granted", "granted_command"}));
}

// Main-thread entries run before dispatch returns; the others run on the worker pool, and
// those marked one at a time never overlap, whichever entry they belong to.
TEST(IpcRouter, MainThreadInlineWorkersElsewhereOneAtATimeAlone) {
  const auto here = std::this_thread::get_id();
  std::thread::id main_ran_on;
  std::atomic<int> running{0}, most{0};
  std::atomic<bool> off_the_caller{true};
  // Shared by both worker entries. It counts how many calls are inside it at one moment and keeps
  // the highest count in `most`. The counters are atomic because the calls may come from different
  // threads.
  const auto exclusive = [&](const IpcRequest&, stowmark::channel::IpcReply reply) {
    if (std::this_thread::get_id() == here) off_the_caller = false;
    const int now = ++running;
    int seen = most.load();
    // Raises `most` to `now` without losing a higher value from another thread. A failed exchange
    // reloads `seen`, and the loop ends once `seen` is at least `now`. Were two calls to overlap,
    // the second would have now = 2 against seen = 1 and store 2.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // Holds each call open long enough for an overlap to be seen if the router allowed one. Six
    // calls in a row take about 120 ms, far below the ten-second wait further down.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Counted out before the reply, so that a call started in response to the reply is not counted
    // together with this one.
    --running;
    reply(IpcResponse::json(nullptr));
  };
  CommandTable table;
  table.add({"main",
             [&](const IpcRequest&, stowmark::channel::IpcReply reply) {
               main_ran_on = std::this_thread::get_id();
               reply(IpcResponse::json(nullptr));
             },
             RunOn::MainThread, false, Grant::MainWindow});
  // Two names with one handler and one set of counters: exclusion kept separately for each entry
  // would let an extract and a copy run together, and `most` would reach 2.
  table.add({"extract", exclusive, RunOn::Worker, true, Grant::MainWindow});
  table.add({"copy", exclusive, RunOn::Worker, true, Grant::MainWindow});
  const stowmark::shell::IpcRouter router(table);

  router.dispatch(IpcRequest{"main"}, [](IpcResponse) {});
  // Read straight after dispatch with no waiting, which is what shows that the entry ran inline;
  // otherwise the id would still be the default one, matching no thread.
  EXPECT_EQ(main_ran_on, here);

  std::vector<std::future<void>> done;
  for (int i = 0; i < 6; ++i) {
    // A promise can be moved but not copied. Holding it through a shared pointer lets the callback
    // be copied and keeps the promise alive after this pass of the loop has ended.
    auto finished = std::make_shared<std::promise<void>>();
    done.push_back(finished->get_future());
    router.dispatch(IpcRequest{i % 2 ? "extract" : "copy"},
                    [finished](IpcResponse) { finished->set_value(); });
  }
  // The wait has a limit so that a reply that never comes fails the test instead of hanging it.
  for (auto& f : done) ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(off_the_caller);
  // Exactly 1: a 0 would mean that no handler ran, a 2 that two overlapped.
  EXPECT_EQ(most.load(), 1);
}

// A service name needs the "plugin:" prefix, the bar, and some text on both sides of it; when one
// of these is missing there is no result, rather than a pair with an empty half.
TEST(ServiceNames, SplitsPluginNames) {
  using stowmark::channel::split_service_name;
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
  // Items with an empty id are collected as well, so the two "" entries below fix where they stand
  // among the commands.
  for (const auto& item : model[1].items) file_ids.push_back(item.id);
  EXPECT_EQ(file_ids, (std::vector<std::string>{"export_file", "import_file", "save_file", "",
                                                "open_project_folder", "",
                                                "save_unfinished_package", "reset_project"}));

  using stowmark::shell::to_gtk_accelerator;
  // Keys are given by their GTK names, so "," becomes "comma", and letters are written in lower
  // case, with Shift present only as its own modifier.
  EXPECT_EQ(to_gtk_accelerator("CmdOrCtrl+,"), "<Primary>comma");
  EXPECT_EQ(to_gtk_accelerator("CmdOrCtrl+Shift+I"), "<Primary><Shift>i");
  EXPECT_EQ(to_gtk_accelerator("CmdOrCtrl+Q"), "<Primary>q");
  EXPECT_EQ(to_gtk_accelerator(""), "");
  // An unknown modifier makes the whole result empty. Dropping just that part would leave a bare
  // "q" as the shortcut.
  EXPECT_EQ(to_gtk_accelerator("Hyper+Q"), "");
}

TEST(Menu, ActionsForwardEveryItemButHideAndShow) {
  using stowmark::shell::MenuOutcome;
  std::vector<std::string> fired;
  // The test owns this reference and gives it up at the end. The same object is used through two
  // interfaces: as a map to add the actions, and as a group to activate them.
  GSimpleActionGroup* group = g_simple_action_group_new();
  stowmark::shell::add_menu_actions(G_ACTION_MAP(group),
                                    [&](const std::string& id) { fired.push_back(id); });
  const std::vector<std::string> forwarded = {"settings",
                                              "check_updates",
                                              "quit",
                                              "import_file",
                                              "save_file",
                                              "export_file",
                                              "open_project_folder",
                                              "save_unfinished_package",
                                              "reset_project",
                                              "report_bug",
                                              "discord"};
  for (const auto& id : forwarded) {
    // The actions take no parameter, hence the null. An id that has no action leaves `fired`
    // shorter than `forwarded`, which the comparison after the loop reports.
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
  // This is also the last part of the data folder's path, as checked below, so changing it would
  // point the app at a different folder.
  EXPECT_STREQ(stowmark::app::kIdentifier, "StowmarkByLarkspan");
  EXPECT_EQ(stowmark::app::kWindowWidth, 1280);
  EXPECT_EQ(stowmark::app::kWindowHeight, 800);
  EXPECT_EQ(stowmark::release_name(), "app@1.0.8");

  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before the first setenv, because changing the variable can invalidate the text getenv
  // pointed to. From then on `old` is used only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test-home", 1);
  EXPECT_EQ(stowmark::resolve_app_data_dir(),
            std::filesystem::path("/tmp/xdg-test-home/StowmarkByLarkspan"));
  // A relative value is passed over in favour of the default below the home folder. Only the end
  // of that path is looked for, since the home folder differs between machines.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ASSERT_TRUE(stowmark::resolve_app_data_dir().has_value());
  EXPECT_NE(stowmark::resolve_app_data_dir()->string().find(".local/share/StowmarkByLarkspan"),
            std::string::npos);
  // An unset variable is removed again and not left as an empty string, so later tests in this
  // process find the environment as it was.
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(DataFolder, IsSetOnce) {
  // The folder is state of the whole process, so it is cleared first, whatever ran before, and
  // again at the end so that /tmp/a does not reach later tests. The checks between are EXPECTs,
  // which carry on after a failure and so still reach the final reset.
  stowmark::reset_data_folder_for_tests();
  EXPECT_TRUE(stowmark::set_data_folder("/tmp/a"));
  // The second call reports false and changes nothing: the folder stays /tmp/a.
  EXPECT_FALSE(stowmark::set_data_folder("/tmp/b"));
  EXPECT_EQ(stowmark::data_folder(), std::filesystem::path("/tmp/a"));
  stowmark::reset_data_folder_for_tests();
}

}  // namespace
