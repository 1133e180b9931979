// The package screen's host calls through the command table: `package_pack` reports how far
// the archive has got as "archive-progress" events, and `open_something` also opens the folder
// the user saved an archive into (and no other folder outside the data folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "archive_test_support.h"
#include "commands/command_table.h"
#include "commands/path_grants.h"

namespace stowmark::commands {
namespace {

namespace fs = std::filesystem;
using archive_test::read_zip_entries;
using archive_test::TempDir;
using archive_test::write_file;
using channel::IpcRequest;
using channel::IpcResponse;
using nlohmann::json;

class PackageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_grants().clear();
    fs::create_directories(saved());
  }
  void TearDown() override { path_grants().clear(); }

  fs::path data() const { return dir_ / "data"; }
  fs::path out() const { return data() / "Projects" / "p1" / "out"; }
  fs::path saved() const { return dir_ / "Saved"; }

  IpcResponse call(const std::string& name, json args) {
    IpcRequest request{name, std::move(args)};
    request.context.app_data_dir = data();
    request.context.emit_event = [this](const std::string& event, const json& payload) {
      std::lock_guard lock(mutex_);
      events_.push_back({event, payload});
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto response = channel::call_and_wait(command_table(), std::move(request));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return response;
  }
  IpcResponse package(const fs::path& archive) {
    return call("package_pack", {{"path", out().string()},
                                 {"finalFilePath", archive.string()},
                                 {"excludedFolders", json::array({"db"})}});
  }

  TempDir dir_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, json>> events_;
};

TEST_F(PackageCommandsTest, PackagingReportsTheBytesZippedUntilTheWhole) {
  const std::string big(3 << 20, 'w');
  write_file(out() / "Content" / "world_template" / "level.dat", big);
  write_file(out() / "Content" / "world_template" / "db" / "000001.ldb", big);  // left out
  write_file(out() / "Marketing Art" / "Sky_MarketingKeyArt.jpg", "jpeg");
  const fs::path archive = saved() / "Sky.zip";
  path_grants().grant_save_target(archive);

  const auto response = package(archive);
  ASSERT_EQ(response.kind, IpcResponse::Kind::Json) << response.error;
  ASSERT_EQ(response.value, true);
  const auto entries = read_zip_entries(archive);
  EXPECT_EQ(entries.count("Content/world_template/level.dat"), 1u);
  EXPECT_EQ(entries.count("Content/world_template/db/000001.ldb"), 0u);

  const uint64_t total = big.size() + 4;  // only what goes into the archive counts
  ASSERT_FALSE(events_.empty());
  uint64_t done = 0;
  for (const auto& [name, payload] : events_) {
    EXPECT_EQ(name, "archive-progress");
    EXPECT_EQ(payload.at("operation"), "package");
    EXPECT_EQ(payload.at("target"), archive.string());
    EXPECT_GE(payload.at("done").get<uint64_t>(), done) << "done went down";
    done = payload.at("done");
    EXPECT_LE(done, payload.at("total").get<uint64_t>());
  }
  EXPECT_EQ(events_.back().second.at("done"), total);
  EXPECT_EQ(events_.back().second.at("total"), total);
}

TEST_F(PackageCommandsTest, ARefusedOrFailedArchiveEndsWithoutAFinalEvent) {
  write_file(out() / "manifest.json", "{}");
  // Never chosen in a save dialog: refused before anything is read.
  EXPECT_EQ(package(saved() / "not-chosen.zip").value, false);
  EXPECT_TRUE(events_.empty());

  // Chosen, but its folder is gone: the writer fails, and no final event says "done".
  const fs::path gone = dir_ / "gone" / "Sky.zip";
  path_grants().grant_save_target(gone);
  EXPECT_EQ(package(gone).value, false);
  EXPECT_TRUE(events_.empty());
}

// A fake opener first on PATH records what it is asked to open.
class OpenSavedFolderTest : public PackageCommandsTest {
 protected:
  void SetUp() override {
    PackageCommandsTest::SetUp();
    fs::create_directories(data() / "logs");
    fs::create_directories(dir_ / "bin");
    const fs::path opener = dir_ / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$RECORD\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
    ::setenv("RECORD", (dir_ / "opened").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    ::unsetenv("RECORD");
    PackageCommandsTest::TearDown();
  }
  bool open(const fs::path& folder) {
    const auto response = call("open_something", {{"path", folder.string()}});
    return response.kind == IpcResponse::Kind::Json && response.value == true;
  }
  std::string opened() {
    std::ifstream in(dir_ / "opened");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string saved_path_;
};

TEST_F(OpenSavedFolderTest, OpensTheFolderOfAnArchiveChosenInASaveDialog) {
  fs::create_directories(saved() / "inner");
  fs::create_directories(dir_ / "other");
  fs::create_directory_symlink(dir_ / "other", saved() / "link");
  // Nothing chosen yet: a folder outside the data folder stays closed.
  EXPECT_FALSE(open(saved()));

  path_grants().grant_save_target(saved() / "Sky.zip");
  EXPECT_TRUE(open(saved()));
  EXPECT_TRUE(open(saved() / "inner" / ".."));  // judged once resolved
  // Only the folder itself: not what lies below or above it, nor where a link inside leads.
  EXPECT_FALSE(open(saved() / "inner"));
  EXPECT_FALSE(open(dir_.path()));
  EXPECT_FALSE(open(saved() / "link"));
  EXPECT_FALSE(open(saved() / "Sky.zip"));
  // The data folder's own folders open as before.
  EXPECT_TRUE(open(data() / "logs"));
  EXPECT_EQ(opened(), fs::canonical(saved()).string() + "\n" + fs::canonical(saved()).string() +
                          "\n" + fs::canonical(data() / "logs").string() + "\n");
}

}  // namespace
}  // namespace stowmark::commands
