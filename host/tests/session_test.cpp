/*
 * Covers how a session gets its identifier, how its file is written, and how readers wait for it.
 * The SessionTask tests run Session::initialize directly on a local slot, so the result is there
 * when the call returns. The GlobalSession tests use the process-wide slot, data folder and
 * runtime instead, and hold the only worker thread to decide when the queued task may run. Failing
 * to write the file still leaves an identifier, while a data folder that is missing or not valid
 * text leaves the slot empty and wakes its readers.
 */
#include "session/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/data_folder.h"
#include "runtime/worker_pool.h"
#include "support/unprivileged.h"
#include "tests/support/temp_dir.h"

namespace stowmark {
namespace {

using test_support::TempDir;
using namespace std::chrono_literals;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(SessionFile, ExactLayout) {
  const Session session{"0f8b1c2d-3e4f-4a5b-8c6d-7e8f9a0b1c2d", "2024-03-09", false,
                        "/home/ana/.local/share/StowmarkByLarkspan \"x\""};
  // Compared as text, not as parsed JSON, so key order, the two-space indent, the escaped quotes
  // and the missing final newline are all part of the format.
  EXPECT_EQ(serialize_session(session),
            "{\n"
            "  \"uuid\": \"0f8b1c2d-3e4f-4a5b-8c6d-7e8f9a0b1c2d\",\n"
            "  \"date\": \"2024-03-09\",\n"
            "  \"changed\": false,\n"
            "  \"app_data_path\": \"/home/ana/.local/share/StowmarkByLarkspan \\\"x\\\"\"\n"
            "}");
}

TEST(SessionTask, WritesSessionFileUnderSessionsFolder) {
  TempDir dir;
  const std::filesystem::path data = dir / "data";  // not there yet: created with parents
  SessionSlot slot;
  // Fixes the mask so the modes checked below do not depend on who runs the test: 0666 less 022
  // gives 0644 for the file, and 0777 less 022 gives 0755 for the folder.
  const mode_t old_mask = ::umask(022);
  Session::initialize(slot, data);
  ::umask(old_mask);

  const auto session = slot.snapshot();
  ASSERT_TRUE(session);
  // The shape of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  EXPECT_THAT(session->uuid,
              ::testing::MatchesRegex(
                  "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_THAT(session->date, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
  EXPECT_EQ(session->app_data_path, data.string());

  const auto file = data / "Sessions" / session->uuid / "session.json";
  EXPECT_EQ(read_file(file), serialize_session(*session));
  const auto parsed = nlohmann::json::parse(read_file(file));
  EXPECT_EQ(parsed["changed"], false);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // Nothing but the session file is left behind (no temporary file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(SessionTask, EachRunGetsItsOwnIdentifierAndFolder) {
  TempDir dir;
  SessionSlot first, second;
  Session::initialize(first, dir.path());
  Session::initialize(second, dir.path());
  // A zero wait is enough because initialize has already finished on this thread.
  ASSERT_NE(first.uuid(0ms), second.uuid(0ms));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Sessions"), {}), 2);
}

TEST(SessionTask, ReadOnlyDataFolderStillGivesIdentifier) {
  TempDir dir;
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root ignores permission bits, so the body has to run without those rights for the read-only
  // folder to matter. It returns a message for the first thing that went wrong, or an empty
  // string.
  EXPECT_TRUE(test_support::run_unprivileged(
      [&]() -> std::string {
        SessionSlot slot;
        Session::initialize(slot, dir.path());
        if (slot.uuid(0ms).empty()) return "no identifier";
        if (std::filesystem::exists(dir / "Sessions")) return "a Sessions folder was made";
        return "";
      },
      {dir.path()}));
}

TEST(SessionTask, SessionFileFailureStillGivesIdentifier) {
  // A plain file where the "Sessions" folder should go: the folder cannot be created.
  TempDir dir;
  dir.write("Sessions", "not a folder");
  SessionSlot slot;
  Session::initialize(slot, dir.path());
  EXPECT_FALSE(slot.uuid(0ms).empty());
}

TEST(SessionTask, FolderThatIsNotTextLeavesSlotEmptyAndReadersStopWaiting) {
  TempDir dir;
  SessionSlot slot;
  // The bytes ff fe are not valid UTF-8, so this path cannot be stored as JSON text.
  Session::initialize(slot, dir / "bad\xff\xfe");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(slot.uuid(5s), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // answered, did not time out
  EXPECT_FALSE(std::filesystem::exists(dir / "bad\xff\xfe"));
}

// The global session: spawn_session_task posts to the start-up runtime and reads the data
// folder from the set-once cell; get_session_uuid waits for it.
class GlobalSession : public ::testing::Test {
 protected:
  // The slot, data folder and runtime are shared by the whole process, so each is reset or
  // replaced before a test. The gate task is posted last and fills the only worker, so whatever a
  // test spawns queues behind it.
  void SetUp() override {
    GLOBAL_SESSION.reset_for_tests();
    reset_data_folder_for_tests();
    ASSERT_TRUE(set_data_folder(dir.path()));
    previous_runtime_ = runtime::main_runtime();
    runtime::set_main_runtime(&pool_);
    // Hold the runtime's only thread so the session task stays queued until released.
    pool_.post([gate = gate_.get_future().share()] { gate.wait(); });
  }
  void TearDown() override {
    // Comes first so that the worker is let go even when a test stopped at a failed assertion
    // before releasing it.
    release();
    runtime::set_main_runtime(previous_runtime_);
    reset_data_folder_for_tests();
    GLOBAL_SESSION.reset_for_tests();
  }
  void release() {
    // Setting a promise twice throws, and both the test and TearDown call this, hence the flag.
    if (!released_) gate_.set_value();
    released_ = true;
  }

  TempDir dir;
  runtime::WorkerPool pool_{1};
  std::promise<void> gate_;
  bool released_ = false;
  // Put back in TearDown, because the global pointer would otherwise outlive the fixture's own
  // pool.
  runtime::WorkerPool* previous_runtime_ = nullptr;
};

TEST_F(GlobalSession, EarlyCallWaitsForTheSessionTask) {
  spawn_session_task();
  // The wait needs its own thread, since this one has to stay free to open the gate.
  auto early = std::async(std::launch::async, [] { return get_session_uuid(5s); });
  EXPECT_EQ(early.wait_for(200ms), std::future_status::timeout);  // still waiting, no ""
  release();
  const std::string uuid = early.get();
  ASSERT_FALSE(uuid.empty());
  // By the time the answer comes, the session file is written.
  EXPECT_TRUE(std::filesystem::exists(dir / "Sessions" / uuid / "session.json"));
  EXPECT_EQ(get_session_uuid(0ms), uuid);
}

TEST_F(GlobalSession, AnswersEmptyWhenTheTaskDoesNotFinishInTime) {
  spawn_session_task();
  EXPECT_EQ(get_session_uuid(50ms), "");
  release();
  // A reader that timed out does not spoil the slot: the same call succeeds once the task has run.
  EXPECT_FALSE(get_session_uuid(5s).empty());
}

TEST_F(GlobalSession, AnswersEmptyAtOnceWhenTheTaskFailed) {
  // Undoes the folder that SetUp set, before the task is queued.
  reset_data_folder_for_tests();  // no data folder: the task cannot make a session
  spawn_session_task();
  release();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(get_session_uuid(5s), "");
  // The limit is well below the 5 s wait, so passing means the failure woke the reader and the
  // wait did not simply run out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace stowmark
