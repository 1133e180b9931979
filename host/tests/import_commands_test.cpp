// The import's archive commands through the command table, as the page calls them: the path
// rules (the archive chosen in a dialog or inside the projects folder, pack archives inside a
// project's folder), their answers (names, bytes, true or a rejection), and the
// "archive-progress" events of extraction, copy and pack archives.
#include "commands/import_commands.h"

#include <gtest/gtest.h>

#include <mutex>

#include "archive_test_support.h"
#include "commands/command_table.h"
#include "commands/path_grants.h"
#include "commands/progress_events.h"
#include "support/batch_items.h"

namespace stowmark::commands {
namespace {

namespace fs = std::filesystem;
using archive_test::build_zip;
using archive_test::read_zip_entries;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;
using channel::IpcRequest;
using channel::IpcResponse;
using nlohmann::json;

struct Event {
  std::string name;
  json payload;
};

class ImportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_grants().clear();
    fs::create_directories(projects() / "p1");
    write_file(chosen(), build_zip({{"BP/", "", archive_test::kStored},
                                    {"BP/manifest.json", "{\"header\": {}}"},
                                    {"BP/db/1.ldb", "world"},
                                    {"RP/manifest.json", "{}"}}));
  }
  void TearDown() override { path_grants().clear(); }

  fs::path data() const { return dir_ / "data"; }
  fs::path projects() const { return data() / "Projects"; }
  fs::path chosen() const { return dir_ / "Downloads" / "addon.mcaddon"; }

  IpcResponse call(const std::string& name, json args) {
    IpcRequest request{name, std::move(args)};
    request.context.app_data_dir = data();
    request.context.emit_event = [this](const std::string& event, const json& payload) {
      std::lock_guard lock(mutex_);
      events_.push_back({event, payload});
    };
    testing::internal::CaptureStderr();
    auto response = channel::call_and_wait(command_table(), std::move(request));
    stderr_ = testing::internal::GetCapturedStderr();
    return response;
  }
  IpcResponse write_pack(const fs::path& target, const std::string& pack = "BP") {
    return call("write_pack_archive", {{"filePath", chosen().string()},
                                       {"packPath", pack},
                                       {"excluded", json::array({"db/"})},
                                       {"targetPath", target.string()}});
  }

  TempDir dir_;
  std::mutex mutex_;
  std::vector<Event> events_;
  std::string stderr_;
};

TEST_F(ImportCommandsTest, TheArchiveMustBeChosenInADialogOrLieInsideProjects) {
  const json list_args = {{"filePath", chosen().string()}};
  const json read_args = {{"filePath", chosen().string()}, {"name", "BP/manifest.json"}};
  const fs::path pack = projects() / "p1" / "packs" / "bp.zip";
  for (const auto& response : {call("list_archive_entries", list_args),
                               call("read_archive_entry", read_args), write_pack(pack)}) {
    ASSERT_EQ(response.kind, IpcResponse::Kind::Error);
    EXPECT_NE(response.error.find("Refused to read"), std::string::npos) << response.error;
  }
  EXPECT_FALSE(fs::exists(pack));

  path_grants().grant_read(chosen());
  const auto names = call("list_archive_entries", list_args);
  ASSERT_EQ(names.kind, IpcResponse::Kind::Json) << names.error;
  EXPECT_EQ(names.value,
            json::array({"BP/", "BP/manifest.json", "BP/db/1.ldb", "RP/manifest.json"}));
  const auto bytes = call("read_archive_entry", read_args);
  ASSERT_EQ(bytes.kind, IpcResponse::Kind::Bytes) << bytes.error;
  EXPECT_EQ(std::string(bytes.bytes.begin(), bytes.bytes.end()), "{\"header\": {}}");

  // An archive inside the projects folder needs no grant.
  path_grants().clear();
  fs::copy_file(chosen(), projects() / "p1" / "copy.zip");
  EXPECT_EQ(
      call("list_archive_entries", {{"filePath", (projects() / "p1" / "copy.zip").string()}}).kind,
      IpcResponse::Kind::Json);
}

// Many entries in one call: each answered in the order asked, a missing one as missing, the
// refusal of an archive nobody chose as for a single read.
TEST_F(ImportCommandsTest, ManyEntriesAreReadInOneAnswer) {
  using Kind = channel::BatchAnswer::Kind;
  const json args = {{"filePath", chosen().string()},
                     {"names", {"RP/manifest.json", "BP/missing.json", "BP/manifest.json", "BP/"}}};
  EXPECT_NE(call("read_archive_entries", args).error.find("Refused to read"), std::string::npos);
  path_grants().grant_read(chosen());
  const auto answer = call("read_archive_entries", args);
  ASSERT_EQ(answer.kind, IpcResponse::Kind::Bytes) << answer.error;
  const auto items = test::batch_items(answer.bytes);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, Kind::kBytes);
  EXPECT_EQ(items[0].text, "{}");
  EXPECT_EQ(items[1].kind, Kind::kMissing);
  EXPECT_NE(items[1].text.find("not found"), std::string::npos);
  EXPECT_EQ(items[2].text, "{\"header\": {}}");
  EXPECT_EQ(items[3].kind, Kind::kBytes);
  EXPECT_EQ(items[3].text, "");
  EXPECT_EQ(call("read_archive_entries", {{"filePath", chosen().string()}}).kind,
            IpcResponse::Kind::Error);
}

// An answer stops carrying content at its budget; the rest is deferred, never the first item.
TEST(BatchAnswer, DefersWhatPassesItsBudgetButAlwaysCarriesTheFirstItem) {
  using Kind = channel::BatchAnswer::Kind;
  channel::BatchAnswer answer(4);
  const std::string big = "123456", small = "ab";
  for (const std::string* item : {&big, &small, &small, &small}) {
    if (answer.fits(item->size())) {
      answer.add_bytes(reinterpret_cast<const uint8_t*>(item->data()), item->size());
    } else {
      answer.add_deferred();
    }
  }
  answer.add_failed(std::string(10000, 'x'));
  const auto items = test::batch_items(answer.take());
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, big);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(items[i].kind, Kind::kDeferred) << i;
  EXPECT_EQ(items[4].kind, Kind::kFailed);
  EXPECT_EQ(items[4].text.size(), 4096u) << "a reason is cut to a sentence's room";

  channel::BatchAnswer roomy(4);
  ASSERT_TRUE(roomy.fits(2));
  roomy.add_bytes(reinterpret_cast<const uint8_t*>(small.data()), small.size());
  EXPECT_TRUE(roomy.fits(2));
  roomy.add_bytes(reinterpret_cast<const uint8_t*>(small.data()), small.size());
  EXPECT_FALSE(roomy.fits(1));
}

TEST_F(ImportCommandsTest, RejectionsSayWhy) {
  path_grants().grant_read(dir_ / "Downloads");
  write_file(dir_ / "Downloads" / "notes.txt", "not an archive");
  const struct {
    const char* command;
    json args;
    const char* says;
  } rows[] = {
      {"list_archive_entries",
       {{"filePath", (dir_ / "Downloads" / "notes.txt").string()}},
       "Cannot read the archive"},
      {"read_archive_entry",
       {{"filePath", chosen().string()}, {"name", "BP/missing.json"}},
       "not found"},
      {"read_archive_entry", {{"filePath", chosen().string()}}, "invalid args `name`"},
      {"write_pack_archive",
       {{"filePath", (dir_ / "Downloads" / "notes.txt").string()},
        {"packPath", "BP"},
        {"excluded", json::array()},
        {"targetPath", (projects() / "p1" / "bp.zip").string()}},
       "Cannot read the archive"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    const auto response = call(row.command, row.args);
    ASSERT_EQ(response.kind, IpcResponse::Kind::Error);
    EXPECT_NE(response.error.find(row.says), std::string::npos) << response.error;
  }
}

TEST_F(ImportCommandsTest, PackArchivesGoInsideAProjectFolderOnly) {
  path_grants().grant_read(chosen());
  fs::create_directories(projects() / "p1" / "folder.zip");
  for (const fs::path& target :
       {dir_ / "elsewhere.zip", data() / "settings.zip", projects() / "bp.zip", projects() / "p1",
        projects() / "p1" / "folder.zip", projects() / "p1" / ".." / ".." / "escape.zip",
        fs::path("Projects/p1/bp.zip")}) {
    SCOPED_TRACE(target);
    const auto response = write_pack(target);
    ASSERT_EQ(response.kind, IpcResponse::Kind::Error);
    EXPECT_NE(response.error.find("Refused to write"), std::string::npos) << response.error;
    EXPECT_NE(stderr_.find("Refused: "), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.zip"));
  EXPECT_FALSE(fs::exists(projects() / "bp.zip"));
  EXPECT_FALSE(fs::exists(data() / "escape.zip"));

  const fs::path target = projects() / "p1" / "packs" / "bp.zip";
  const auto response = write_pack(target);
  ASSERT_EQ(response.kind, IpcResponse::Kind::Json) << response.error;
  EXPECT_EQ(response.value, true);
  EXPECT_EQ(read_zip_entries(target),
            (std::map<std::string, std::string>{{"manifest.json", "{\"header\": {}}"}}));
}

// Checks one job's events: all of them for this job, done never going down nor past total,
// and a last one with done == total == `total`.
void expect_progress(const std::vector<Event>& events, const std::string& operation,
                     const std::string& target, uint64_t total) {
  ASSERT_FALSE(events.empty()) << operation;
  uint64_t done = 0;
  for (const Event& event : events) {
    EXPECT_EQ(event.name, "archive-progress");
    EXPECT_EQ(event.payload.at("operation"), operation);
    EXPECT_EQ(event.payload.at("target"), target);
    const uint64_t now = event.payload.at("done");
    EXPECT_GE(now, done) << operation << ": done went down";
    EXPECT_LE(now, event.payload.at("total").get<uint64_t>());
    done = now;
  }
  EXPECT_EQ(events.back().payload.at("done"), total);
  EXPECT_EQ(events.back().payload.at("total"), total);
}

TEST_F(ImportCommandsTest, LongJobsReportTheirProgress) {
  path_grants().grant_read(dir_ / "Downloads");
  const std::string big(3 << 20, 'w');
  write_file(dir_ / "Downloads" / "world.mcworld",
             build_zip({{"level.dat", "level"}, {"db/000001.ldb", big}, {"db/000002.log", big}}));
  const uint64_t total = 5 + 2 * big.size();

  // The target as the page gave it, not as the host normalised it.
  const std::string pack_target = (projects() / "p1" / "x" / ".." / "world.zip").string();
  auto response =
      call("write_pack_archive", {{"filePath", (dir_ / "Downloads" / "world.mcworld").string()},
                                  {"packPath", ""},
                                  {"excluded", json::array()},
                                  {"targetPath", pack_target}});
  ASSERT_EQ(response.kind, IpcResponse::Kind::Json) << response.error;
  expect_progress(events_, "pack-archive", pack_target, total);

  events_.clear();
  const std::string extract_target = (projects() / "p1" / "out").string();
  response = call("decompress_zip_file", {{"filePath", (projects() / "p1" / "world.zip").string()},
                                          {"fileTargetPath", extract_target},
                                          {"deleteFile", false}});
  ASSERT_EQ(response.value, true);
  expect_progress(events_, "extract", extract_target, total);

  events_.clear();
  const std::string copy_target = (projects() / "p1" / "copy").string();
  response =
      call("copy_folder_command", {{"sourcePath", extract_target}, {"targetPath", copy_target}});
  ASSERT_EQ(response.value, true);
  expect_progress(events_, "copy", copy_target, total);
  EXPECT_EQ(snapshot(copy_target), snapshot(extract_target));

  // A failed job sends no final event.
  events_.clear();
  response = call("decompress_addon_zip_file",
                  {{"filePath", (dir_ / "Downloads" / "missing.zip").string()},
                   {"fileTargetPath", extract_target},
                   {"deleteFile", false}});
  ASSERT_EQ(response.value, false);
  EXPECT_TRUE(events_.empty());
}

TEST(ProgressEvents, AreThinnedOutAndEndWithTheTotal) {
  using namespace std::chrono_literals;
  std::vector<json> sent;
  auto now = std::chrono::steady_clock::time_point{};
  ProgressEvents events([&](const std::string&, const json& payload) { sent.push_back(payload); },
                        "copy", "/t", 100ms, [&] { return now; });
  const auto progress = events.callback();
  ASSERT_TRUE(progress);
  for (uint64_t done = 1; done <= 50; ++done) progress(done, 1000);  // all at one instant
  ASSERT_EQ(sent.size(), 1u) << "the first report goes at once";
  EXPECT_EQ(sent[0]["done"], 1);
  now += 99ms;
  progress(60, 1000);
  EXPECT_EQ(sent.size(), 1u);
  now += 1ms;
  progress(70, 1000);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["done"], 70);
  progress(65, 1000);  // a late report from another thread
  events.finish(true);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2],
            (json{{"operation", "copy"}, {"target", "/t"}, {"done", 1000}, {"total", 1000}}));

  ProgressEvents failing([&](const std::string&, const json& payload) { sent.push_back(payload); },
                         "extract", "/t");
  failing.finish(false);
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_FALSE(ProgressEvents(nullptr, "copy", "/t").callback()) << "nothing to send to";
}

}  // namespace
}  // namespace stowmark::commands
