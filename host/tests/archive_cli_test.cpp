// The `pack`, `extract` and `copy` subcommands, in process and as the programs a user runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "archive/archive.h"
#include "archive_test_support.h"

namespace stowmark::archive {
namespace {

namespace fs = std::filesystem;
using archive_test::read_file;
using archive_test::read_zip_entries;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;

// Checks the archive subcommands twice over: first by calling run_archive_cli in process, then by
// starting the built programs through a shell. The fixture's run captures standard error around
// the call and keeps it in err_, and p names a path inside the test's own temporary folder. The
// later tests use run_program, which also gathers the dynamic loader's report, so they can tell
// which libraries a run brought in. The statuses expected are -1 for a command that is not an
// archive one, 0 for success, 1 for a failed operation and 2 for wrong usage.
class ArchiveCliTest : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args) {
    testing::internal::CaptureStderr();
    const int status = run_archive_cli(args);
    // Overwritten by each run, so a check on err_ must come before the next call.
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }
  std::string p(const std::string& child) const { return (dir_ / child).string(); }
  TempDir dir_;
  std::string err_;
};

// The value -1 lies outside the exit codes, so a caller can tell "not an archive command" from a
// failure. An empty list counts as that too, and so does a command name written with dashes.
TEST_F(ArchiveCliTest, OtherCommandsAreNotOurs) {
  EXPECT_EQ(run({}), -1);
  EXPECT_EQ(run({"serve"}), -1);
  EXPECT_EQ(run({"--pack"}), -1);
}

TEST_F(ArchiveCliTest, PackWithExclusions) {
  write_file(dir_ / "w" / "db" / "a.ldb", "a");
  write_file(dir_ / "w" / "secret.txt", "s");
  write_file(dir_ / "w" / "level.dat", "l");
  // Gives one option its value as a separate argument and the other after an equals sign. Of the
  // three files only level.dat is left: a.ldb goes with its folder, secret.txt by its own name.
  EXPECT_EQ(
      run({"pack", p("w"), p("w.zip"), "--exclude-folder", "db", "--exclude-file=secret.txt"}), 0)
      << err_;
  const auto entries = read_zip_entries(dir_ / "w.zip");
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.at("level.dat"), "l");
}

TEST_F(ArchiveCliTest, ExtractWithRenamingAndDeletion) {
  write_file(dir_ / "src" / "Addon" / "Cool BP" / "manifest.json", "bp");
  write_file(dir_ / "src" / "Addon" / "Cool RP" / "manifest.json", "rp");
  ASSERT_EQ(run({"pack", p("src"), p("a.zip")}), 0) << err_;
  // "Addon/Cool BP/manifest.json" loses "Addon/" and then lies under behavior_packs as "Cool
  // BP/manifest.json"; the RP folder goes to resource_packs in the same way. With --delete the
  // archive is gone after a successful extraction.
  EXPECT_EQ(run({"extract", p("a.zip"), p("out"), "--strip", "Addon/", "--bp", "Cool BP", "--rp",
                 "Cool RP", "--delete"}),
            0)
      << err_;
  EXPECT_EQ(read_file(dir_ / "out" / "behavior_packs" / "Cool BP" / "manifest.json"), "bp");
  EXPECT_EQ(read_file(dir_ / "out" / "resource_packs" / "Cool RP" / "manifest.json"), "rp");
  EXPECT_FALSE(fs::exists(dir_ / "a.zip"));
}

// The counterpart without options: no folder is moved under behavior_packs, and the archive stays.
TEST_F(ArchiveCliTest, PlainExtractKeepsFolderNames) {
  write_file(dir_ / "src" / "Cool BP" / "manifest.json", "bp");
  ASSERT_EQ(run({"pack", p("src"), p("a.zip")}), 0) << err_;
  EXPECT_EQ(run({"extract", p("a.zip"), p("out")}), 0) << err_;
  EXPECT_EQ(read_file(dir_ / "out" / "Cool BP" / "manifest.json"), "bp");
  EXPECT_TRUE(fs::exists(dir_ / "a.zip"));
}

TEST_F(ArchiveCliTest, CopyWithRenaming) {
  write_file(dir_ / "src" / "Cool BP" / "manifest.json", "bp");
  write_file(dir_ / "src" / "scripts" / "main.ts", "ts");
  EXPECT_EQ(run({"copy", p("src"), p("dst"), "--bp", "Cool BP"}), 0) << err_;
  // main.ts is left out of the copy, yet its folder is still created and shows up empty.
  EXPECT_EQ(snapshot(dir_ / "dst"),
            (std::map<std::string, std::string>{{"behavior_packs/", ""},
                                                {"behavior_packs/Cool BP/", ""},
                                                {"behavior_packs/Cool BP/manifest.json", "bp"},
                                                {"scripts/", ""}}));
}

TEST_F(ArchiveCliTest, FailuresExitWithOne) {
  EXPECT_EQ(run({"pack", p("missing"), p("x.zip")}), 1);
  EXPECT_EQ(run({"extract", p("missing.zip"), p("out")}), 1);
  EXPECT_EQ(run({"copy", p("missing"), p("out")}), 1);
}

// None of the paths "a" and "b" exists, which would give 1 once the work began; a 2 shows that the
// arguments were refused before that. The cases are a missing target, a third path, an option of
// another subcommand, an option without its value, and a flag given a value.
TEST_F(ArchiveCliTest, UsageErrorsExitWithTwo) {
  EXPECT_EQ(run({"pack", p("only-one")}), 2);
  EXPECT_NE(err_.find("usage:"), std::string::npos);
  EXPECT_EQ(run({"pack", "a", "b", "c"}), 2);
  EXPECT_EQ(run({"pack", "a", "b", "--strip", "x"}), 2);
  EXPECT_EQ(run({"extract", "a", "b", "--bp"}), 2);
  EXPECT_EQ(run({"extract", "a", "b", "--delete=yes"}), 2);
  EXPECT_EQ(run({"copy", "a", "b", "--delete"}), 2);
}

TEST_F(ArchiveCliTest, DoubleDashEndsTheOptions) {
  // The same word is an option before "--" and a path after it, so the status moves from 2 (usage)
  // to 1 (source missing).
  EXPECT_EQ(run({"pack", "--no-such-folder", p("x.zip")}), 2) << "an unknown option";
  EXPECT_EQ(run({"pack", "--", "--no-such-folder", p("x.zip")}), 1) << "a path that is missing";
}

// The programs on the command line. `stowmark` loads the GUI libraries when it starts, so it
// hands the archive subcommands over to `stowmark-cli`, which never loads them.
struct ProgramRun {
  int status = -1;     // the exit status
  std::string err;     // standard error
  std::string loader;  // what the dynamic loader reported (LD_DEBUG=files), with the program
};

// Keeps the shell from splitting names such as "Cool BP". The text must not hold a single quote,
// which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Builds one shell line: the loader settings, which apply to this command only, then the quoted
// program and arguments, then standard error sent to a file in `dir`.
ProgramRun run_program(const TempDir& dir, const std::string& program,
                       const std::vector<std::string>& args) {
  const fs::path err = dir / "stderr.txt";
  const fs::path loader = dir / "loader.txt";
  std::string command =
      "LD_DEBUG=files LD_DEBUG_OUTPUT=" + quoted(loader.string()) + " " + quoted(program);
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " 2>" + quoted(err.string());
  const int raw = std::system(command.c_str());
  ProgramRun run;
  // std::system returns a wait status, not the exit code, so it has to be unpacked; -1 means there
  // was no normal exit.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = read_file(err);
  // The loader writes one file per process, named after the process id.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("loader.txt.")) {
      run.loader += read_file(entry.path());
      // Removed so that a second run in the same folder does not count this run's report as its
      // own.
      fs::remove(entry.path());
    }
  }
  return run;
}

// False for an empty report as well, so a caller that expects false must first make sure the
// loader reported something.
bool loads_gui_libraries(const ProgramRun& run) {
  return run.loader.find("libgtk-3.so") != std::string::npos ||
         run.loader.find("libwebkit2gtk") != std::string::npos;
}

TEST(ArchiveCommandLine, BothProgramsRunTheSubcommands) {
  for (const std::string program : {STOWMARK_EXECUTABLE, STOWMARK_CLI_EXECUTABLE}) {
    SCOPED_TRACE(program);
    // A fresh folder for each program, so the second cannot pass on files the first one left.
    TempDir dir;
    const auto p = [&](const std::string& child) { return (dir / child).string(); };
    write_file(dir / "src" / "Cool BP" / "manifest.json", "bp");
    write_file(dir / "src" / "db" / "a.ldb", "a");

    auto run = run_program(dir, program, {"pack", p("src"), p("a.zip"), "--exclude-folder", "db"});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto entries = read_zip_entries(dir / "a.zip");
    EXPECT_EQ(entries.count("Cool BP/manifest.json"), 1u);
    EXPECT_EQ(entries.count("db/a.ldb"), 0u);
    run = run_program(dir, program, {"extract", p("a.zip"), p("out"), "--bp", "Cool BP"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir / "out" / "behavior_packs" / "Cool BP" / "manifest.json"), "bp");
    // No exclusion this time, so the db folder that pack left out has to arrive.
    run = run_program(dir, program, {"copy", p("src"), p("copy")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir / "copy" / "db" / "a.ldb"), "a");

    EXPECT_EQ(run_program(dir, program, {"copy", p("missing"), p("x")}).status, 1);
    run = run_program(dir, program, {"pack", p("only-one")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
  }
}

TEST(ArchiveCommandLine, TheSubcommandsRunWithoutTheGuiLibraries) {
  TempDir dir;
  // An empty source is enough, since only the loading matters here, but it must exist or the copy
  // would exit with 1.
  fs::create_directories(dir / "empty");
  const std::vector<std::string> copy = {"copy", (dir / "empty").string(), (dir / "out").string()};

  const ProgramRun direct = run_program(dir, STOWMARK_CLI_EXECUTABLE, copy);
  EXPECT_EQ(direct.status, 0) << direct.err;
  // Without this check a missing report would let the next expectation pass for nothing.
  ASSERT_NE(direct.loader.find("needed by " STOWMARK_CLI_EXECUTABLE), std::string::npos)
      << "the loader's report is missing: " << direct.loader;
  EXPECT_FALSE(loads_gui_libraries(direct));

  // The app loads them before main runs, then becomes stowmark-cli for the work itself.
  const ProgramRun handed = run_program(dir, STOWMARK_EXECUTABLE, copy);
  EXPECT_EQ(handed.status, 0) << handed.err;
  EXPECT_TRUE(loads_gui_libraries(handed));
  EXPECT_NE(handed.loader.find("needed by " STOWMARK_CLI_EXECUTABLE), std::string::npos)
      << "stowmark did not hand the subcommand over to stowmark-cli";
}

}  // namespace
}  // namespace stowmark::archive
