/*
 * Checks which addresses may go to the desktop's opener and how that program is started. The first
 * tests call shell_open_allowed directly with accepted, refused and very long addresses. The
 * fixture then puts a fake xdg-open first on PATH, the tests call the registered
 * "plugin:shell|open" handler, and the file the fake writes shows what it was given; if that file
 * never appears, nothing was started.
 */
#include "shell/services/opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace stowmark::shell::services {
namespace {

using channel::CommandTable;
using channel::IpcResponse;

namespace fs = std::filesystem;

TEST(Opener, AcceptsOnlyWebMailAndPhoneAddresses) {
  struct Case {
    std::string address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/help?q=1", true},
      {"http://localhost:8080/x", true},
      {"mailto:support@example.com", true},
      {"tel:5551234", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"http://-flag", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/file", false},
      {"mailto:", false},
      {" https://example.com", false},
      {"HTTPS://example.com", false},
      {"smb://server/share", false},
      {"--help https://example.com", false},
      {std::string("https://example.com/\0 --x", 25), false},  // the opener would stop at the NUL
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_open_allowed(c.address), c.allowed) << c.address;
}

// Links, window.open and the page's open call all pass through this check; a long address
// once exhausted the stack in it and took the whole app down.
TEST(Opener, LongAddressesAreJudgedLikeShortOnes) {
  const std::string tail(200000, 'a');
  EXPECT_TRUE(shell_open_allowed("https://example.com/" + tail));
  EXPECT_TRUE(shell_open_allowed("mailto:" + tail));
  EXPECT_FALSE(shell_open_allowed("file:///" + tail));
  EXPECT_FALSE(shell_open_allowed("https://-" + tail));
  // The newline sits right after a one-letter host, so the refusal comes from that character and
  // not from the length.
  EXPECT_FALSE(shell_open_allowed("https://a\n" + tail));
}

// A stand-in xdg-open on PATH records the arguments it gets.
class OpenerSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stowmark-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const fs::path script = dir_ / "xdg-open";
    // The script writes to args.tmp and renames it to args only when complete, so a reader that
    // sees args never gets half a record. The temporary stream closes at the end of this
    // statement, before the script can be run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \""
                          << (dir_ / "args.tmp").string() << "\"\nmv \""
                          << (dir_ / "args.tmp").string() << "\" \"" << (dir_ / "args").string()
                          << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // The old PATH stays behind the new folder because the script itself still needs to find mv.
    setenv("PATH", (dir_.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Waits up to 100 × 50 ms = 5 s for the record, since the opener runs as a separate process.
  // Gives nullopt if it never appears.
  std::optional<std::string> recorded() {
    for (int i = 0; i < 100 && !fs::exists(dir_ / "args"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(dir_ / "args");
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path dir_;
  std::string saved_path_;
};

TEST_F(OpenerSpawnTest, PassesTheAddressAsOneArgumentWithoutAShell) {
  // Starts with an allowed prefix so it passes the check, then adds a space, a semicolon, a
  // command substitution and both quotes. A shell would split it or create "pwned".
  const std::string address =
      "https://example.com/a b;$(touch " + (dir_ / "pwned").string() + ")'\"";
  CommandTable table;
  register_shell_opener(table);
  std::optional<IpcResponse> answer;
  table.find("plugin:shell|open")
      ->handler({"plugin:shell|open", {{"path", address}}, {}, false},
                [&](IpcResponse r) { answer = std::move(r); });
  // Read straight after the handler returns, so the handler has to reply before returning.
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->kind, IpcResponse::Kind::Json) << answer->error;
  // The first recorded line is the argument count, so "1" proves that the space did not split the
  // address.
  EXPECT_EQ(recorded(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(OpenerSpawnTest, RefusedAddressesStartNothing) {
  CommandTable table;
  register_shell_opener(table);
  std::optional<IpcResponse> answer;
  table.find("plugin:shell|open")
      ->handler({"plugin:shell|open", {{"path", "file:///etc/passwd"}}, {}, false},
                [&](IpcResponse r) { answer = std::move(r); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, IpcResponse::Kind::Error);
  EXPECT_NE(answer->error.find("file:///etc/passwd"), std::string::npos);
  // A start that must not happen cannot be waited for, so the test allows 300 ms for a record to
  // turn up before checking that there is none.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

}  // namespace
}  // namespace stowmark::shell::services
