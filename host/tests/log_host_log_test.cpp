/*
 * Checks the host log from the text of one line up to records sent by the page and by several
 * threads at once. The first tests call the formatting, filtering and file-naming functions with
 * fixed local times. The HostLog tests go the whole way: init_host_log, records through log_info
 * and its siblings or through the page's command handler, then a comparison of captured standard
 * output with the log file. The log is one for the process, so each of these tests starts it and
 * shuts it down itself, before its temporary folder goes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "channel/command_table.h"
#include "channel/ipc.h"
#include "log/host_log.h"
#include "log/log_file.h"
#include "log/log_format.h"

namespace stowmark::log {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Builds a time from calendar fields read in the machine's own zone, so the expected texts hold
// wherever the tests run. Month and year are as written on a calendar: 2024 and 3 become tm_year
// 124 and tm_mon 2.
Clock::time_point local_time_point(int year, int month, int day, int hour, int minute, int second,
                                   int millis) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // Minus one lets mktime work out whether summer time applies; a fixed 0 or 1 could shift the
  // hour.
  parts.tm_isdst = -1;
  // A tm holds no fraction of a second, so the milliseconds are added afterwards.
  return Clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(millis);
}

// Returns the bytes unchanged, as binary mode translates no line ends. A file that cannot be
// opened gives an empty string, which the callers notice by their line counts.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// A folder of its own for one test, removed with everything in it at the end of the scope. The
// process id keeps parallel test runs apart and the counter keeps folders within one run apart.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("stowmark-log-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    // Process ids are reused, so a folder left by an earlier run that was cut short may bear this
    // name; its files would upset the counts below.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// The 45 milliseconds must come out as ".045", and the colour must end before the closing bracket
// of the level so that it does not run into the tag or message.
TEST(LogFormat, LineCarriesLocalTimeColouredLevelTagAndMessage) {
  const auto when = local_time_point(2024, 3, 7, 9, 5, 2, 45);
  struct Case {
    Level level;
    std::string expected;
  };
  const Case cases[] = {
      {Level::Info, "[2024-03-07][09:05:02.045][\x1b[92mINFO\x1b[0m][STOWMARK] hello world\n"},
      {Level::Warn, "[2024-03-07][09:05:02.045][\x1b[33mWARN\x1b[0m][STOWMARK] hello world\n"},
      {Level::Error, "[2024-03-07][09:05:02.045][\x1b[31mERROR\x1b[0m][STOWMARK] hello world\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_line(when, c.level, "hello world"), c.expected);
  }
}

// Besides ASCII controls this covers U+009B, a one-character form of ESC [ that takes two bytes in
// UTF-8, c2 9b. U+00A0 begins with the same byte c2 but is kept, so the lead byte alone cannot
// decide. A backslash already in the text is not doubled, so the written form cannot be turned
// back with certainty.
TEST(LogFormat, ControlCharactersInMessagesAreWrittenOut) {
  const struct {
    std::string message;
    std::string written;
  } cases[] = {
      {"a\nb", "a\\nb"},
      {"a\r\nb", "a\\r\\nb"},
      {"tab\there", "tab\\there"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {std::string("nul\0bell\adel\x7f", 13), "nul\\x00bell\\x07del\\x7f"},
      {"csi \xc2\x9b[2J", "csi \\xc2\\x9b[2J"},
      {"kept: \u2192 \u00e9 \u00a0 \\n", "kept: \u2192 \u00e9 \u00a0 \\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_controls(c.message), c.written) << c.written;
}

// Info is the lowest level kept, and targets that begin with "mdns_sd" are dropped even at Error.
// "my_mdns_sd" is kept, which shows that the match is made at the start of the target and not
// anywhere in it.
TEST(LogFormat, ThresholdAndTargetFilter) {
  struct Case {
    Level level;
    std::string target;
    bool kept;
  };
  const Case cases[] = {
      {Level::Error, "stowmark", true},        {Level::Warn, "stowmark", true},
      {Level::Info, "webview", true},          {Level::Debug, "stowmark", false},
      {Level::Trace, "webview", false},        {Level::Error, "mdns_sd", false},
      {Level::Info, "mdns_sd::daemon", false}, {Level::Info, "my_mdns_sd", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_recorded(c.level, c.target), c.kept) << c.target << " " << int(c.level);
  }
  // 0 and 6 lie just outside the levels the page may send and must give no level at all, not the
  // nearest one.
  EXPECT_FALSE(level_from_number(0));
  EXPECT_FALSE(level_from_number(6));
  EXPECT_EQ(level_from_number(3), Level::Info);
}

// The 999 milliseconds are cut off, not rounded: the name ends in 58, not 59.
TEST(LogFile, NameFollowsStartTime) {
  EXPECT_EQ(log_file_name(local_time_point(2023, 12, 31, 23, 59, 58, 999)),
            "stowmark-2023-12-31_23-59-58.log");
}

TEST(LogFile, SameSecondAppendsButOverLimitFileIsSetAside) {
  TempDir dir;
  const auto start = local_time_point(2024, 1, 2, 3, 4, 5, 0);
  const fs::path folder = dir.path() / "nested" / "logs";
  std::string error;

  // Folder created on demand; an existing file at exactly the limit is appended to.
  auto file = prepare_log_file(folder, start, &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(*file, folder / "stowmark-2024-01-02_03-04-05.log");
  { std::ofstream(*file) << "x"; }
  // resize_file needs an existing file, hence the one byte written first; it then brings the file
  // to the exact limit without that much text being written here.
  fs::resize_file(*file, kLogSizeLimit);
  ASSERT_TRUE(prepare_log_file(folder, start, &error));
  EXPECT_EQ(fs::file_size(*file), kLogSizeLimit);
  // A single entry shows that the file at the limit was not set aside under a second name.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // One byte over: kept under a dated name, twice in the same second without overwriting.
  for (int round = 0; round < 2; ++round) {
    { std::ofstream(*file) << "round " << round; }
    fs::resize_file(*file, kLogSizeLimit + 1);
    ASSERT_TRUE(prepare_log_file(folder, start, &error)) << error;
    // The old file has been moved away and no new one made yet, so the next round can create it
    // afresh under the same name.
    EXPECT_FALSE(fs::exists(*file));
  }
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    kept.push_back(entry.path().filename().string());
    // The full size under the new name shows that the file was moved whole, not cut down to the
    // limit.
    EXPECT_EQ(entry.file_size(), kLogSizeLimit + 1);
  }
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 2u);
  const std::regex dated(
      R"(stowmark-2024-01-02_03-04-05_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(_2)?\.log)");
  for (const auto& name : kept) EXPECT_TRUE(std::regex_match(name, dated)) << name;
  // Both rounds ran within a second or two; if they shared a second the second got "_2".
  if (kept[0].substr(0, 50) == kept[1].substr(0, 50)) {
    EXPECT_NE(kept[0].find("_2.log"), kept[1].find("_2.log"));
  }
}

// The line as it must appear on both outputs for a kept record.
const std::regex kLine(
    R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\.\d{3}\]\[\x1b\[(92mINFO|33mWARN|31mERROR)\x1b\[0m\]\[STOWMARK\] [^\n]*)");

// Splits at line feeds alone, so a stray carriage return stays visible in its line. The feed that
// ends the last line adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A data folder the app cannot write (here a file stands where the folders should be, which
// stops root as well) must not stop the app: the log goes on on standard output alone.
TEST(HostLog, WithoutItsFileTheLogGoesToStandardOutputAndSaysWhyOnce) {
  TempDir dir;
  { std::ofstream(dir.path() / "a-file") << "x"; }
  std::string error;
  // Capturing starts before init_host_log because that call itself writes the warning checked
  // below.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(init_host_log(dir.path() / "a-file" / "logs", &error));
  log_info("still logging");
  const std::string out = testing::internal::GetCapturedStdout();
  shutdown_host_log();
  EXPECT_NE(error.find("log folder"), std::string::npos) << error;
  // An empty path is how callers learn that there is no log file.
  EXPECT_EQ(host_log_file(), fs::path());
  const auto lines = lines_of(out);
  // One warning and one message: the failure is reported once and not repeated with each record.
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_NE(lines[0].find("WARN\x1b[0m][STOWMARK] " + error + "; logging to standard output only"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("INFO\x1b[0m][STOWMARK] still logging"), std::string::npos) << lines[1];
}

// The page's log command hands over any text; it must not be able to add a line that looks
// like one of the host's own.
TEST(HostLog, PageMessagesCannotForgeLines) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(init_host_log(dir.path(), &error)) << error;
  channel::CommandTable table;
  register_log_service(table);
  // The text tries to end its line, add a complete one in the host's format, and finish with the
  // terminal sequence that erases a line.
  const std::string forged =
      "ok\r\n[2024-01-01][00:00:00.000][\x1b[31mERROR\x1b[0m][STOWMARK] forged\x1b[2K";
  testing::internal::CaptureStdout();
  table.find("plugin:log|log")
      ->handler(
          channel::IpcRequest{"plugin:log|log", {{"level", 3}, {"message", forged}}, {}, false},
          [](channel::IpcResponse) {});
  const std::string out = testing::internal::GetCapturedStdout();
  // The path is asked for while the log is still running; the file is read after shutdown, when no
  // more lines can be added.
  const fs::path file = host_log_file();
  shutdown_host_log();
  for (const std::string& text : {read_file(file), out}) {
    const auto lines = lines_of(text);
    // The count catches an added line, and the match on its end below shows that the text was kept
    // in escaped form, not dropped.
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_TRUE(std::regex_match(lines[0], kLine)) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(
        "INFO\x1b[0m][STOWMARK] ok\\r\\n[2024-01-01][00:00:00.000][\\x1b[31mERROR\\x1b[0m]"
        "[STOWMARK] forged\\x1b[2K"))
        << lines[0];
  }
}

TEST(HostLog, PageAndHostRecordsReachBothOutputsFiltered) {
  TempDir dir;
  std::string error;
  // Must leave no trace: were it held back and written once the log starts, the file would have
  // five lines, not four.
  log_info("dropped: logged before the sink exists");
  ASSERT_TRUE(init_host_log(dir.path(), &error)) << error;
  const fs::path file = host_log_file();
  EXPECT_EQ(file.parent_path(), dir.path());

  channel::CommandTable table;
  register_log_service(table);
  const auto* op = table.find("plugin:log|log");
  ASSERT_NE(op, nullptr);
  // Returns what the handler has answered by the time it returns; an answer sent later would leave
  // this empty and fail the ASSERT_TRUE at the caller.
  auto call = [&](nlohmann::json args) {
    std::optional<channel::IpcResponse> answer;
    op->handler(channel::IpcRequest{"plugin:log|log", std::move(args), {}, false},
                [&](channel::IpcResponse r) { answer = std::move(r); });
    return answer;
  };

  // Starting after init_host_log means that the file can equal the captured text only if a
  // successful start writes no line of its own.
  testing::internal::CaptureStdout();  // standard output redirected to a file
  // Levels 1 and 2 fall below the threshold, yet they get the same null answer as the rest, so the
  // page cannot tell that a record was filtered out.
  for (int level = 1; level <= 5; ++level) {
    auto answer = call({{"level", level},
                        {"message", "page " + std::to_string(level)},
                        {"file", "app.tsx"},
                        {"line", 12},
                        {"keyValues", {{"k", "v"}}}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, channel::IpcResponse::Kind::Json);
    EXPECT_TRUE(answer->value.is_null());
  }
  log_debug("host debug");
  // An Error is above the threshold, so its target is the sole reason for dropping it.
  log_message(Level::Error, "from discovery", "mdns_sd::service_daemon");
  log_warn("host warn");
  const std::string out = testing::internal::GetCapturedStdout();

  // A missing level, a level out of range and a missing message. These run after the capture but
  // before shutdown, so a line written for a refused call would make the file differ from the
  // captured text.
  for (auto bad : {nlohmann::json{{"message", "no level"}},
                   nlohmann::json{{"level", 9}, {"message", "x"}}, nlohmann::json{{"level", 3}}}) {
    auto answer = call(bad);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, channel::IpcResponse::Kind::Error) << bad.dump();
  }
  shutdown_host_log();

  const std::string in_file = read_file(file);
  EXPECT_EQ(in_file, out);  // same bytes, escapes included, on both outputs
  const auto lines = lines_of(in_file);
  // Eight valid records went in; page 1, page 2, the debug line and the discovery error are
  // filtered out, which leaves four in the order they were sent.
  ASSERT_EQ(lines.size(), 4u) << in_file;
  const char* expected[] = {"INFO\x1b[0m][STOWMARK] page 3", "WARN\x1b[0m][STOWMARK] page 4",
                            "ERROR\x1b[0m][STOWMARK] page 5", "WARN\x1b[0m][STOWMARK] host warn"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], kLine)) << lines[i];
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
  }
  // The source position and key values sent by the page are accepted but not written.
  EXPECT_EQ(in_file.find("app.tsx"), std::string::npos);
}

// Each thread repeats one letter at a length that belongs to it, so a line mixed from two writers
// shows up as a wrong letter or a wrong length.
TEST(HostLog, LinesFromManyThreadsStayWhole) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(init_host_log(dir.path(), &error)) << error;
  const fs::path file = host_log_file();
  constexpr int kThreads = 4, kLines = 300;
  testing::internal::CaptureStdout();
  {
    // The jthreads join at the end of this inner block, so all lines are written before the
    // capture ends and the log shuts down.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        // Thread 0 writes 200 times 'a', thread 1 writes 250 times 'b', and so on up to 350 times
        // 'd'.
        const std::string payload(200 + t * 50, static_cast<char>('a' + t));
        for (int i = 0; i < kLines; ++i) log_info(payload);
      });
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  shutdown_host_log();
  for (const std::string& text : {read_file(file), out}) {
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
    for (const auto& line : lines) {
      ASSERT_TRUE(std::regex_match(line, kLine)) << line.substr(0, 80);
      // Brackets in the prefix follow each other without a space, so the first "] " is the one
      // after the tag and the rest is the payload.
      const auto body = line.substr(line.find("] ") + 2);
      ASSERT_EQ(body.find_first_not_of(body[0]), std::string::npos);
      // The first letter tells which thread wrote the line, and from that its length: 'c' is 2
      // past 'a', so 200 + 2 * 50 = 300.
      ASSERT_EQ(body.size(), size_t(200 + (body[0] - 'a') * 50));
    }
  }
}

}  // namespace
}  // namespace stowmark::log
