// The `pack`, `extract` and `copy` subcommands.
#include <gtest/gtest.h>

#include "archive_test_support.h"
#include "commands/archive/archive.h"

namespace stowmark::commands {
namespace {

namespace fs = std::filesystem;
using archive_test::read_file;
using archive_test::read_zip_entries;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;

class ArchiveCliTest : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args) {
    testing::internal::CaptureStderr();
    const int status = run_archive_cli(args);
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }
  std::string p(const std::string& child) const { return (dir_ / child).string(); }
  TempDir dir_;
  std::string err_;
};

TEST_F(ArchiveCliTest, OtherCommandsAreNotOurs) {
  EXPECT_EQ(run({}), -1);
  EXPECT_EQ(run({"serve"}), -1);
  EXPECT_EQ(run({"--pack"}), -1);
}

TEST_F(ArchiveCliTest, PackWithExclusions) {
  write_file(dir_ / "w" / "db" / "a.ldb", "a");
  write_file(dir_ / "w" / "secret.txt", "s");
  write_file(dir_ / "w" / "level.dat", "l");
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
  EXPECT_EQ(run({"extract", p("a.zip"), p("out"), "--strip", "Addon/", "--bp", "Cool BP", "--rp",
                 "Cool RP", "--delete"}),
            0)
      << err_;
  EXPECT_EQ(read_file(dir_ / "out" / "behavior_packs" / "Cool BP" / "manifest.json"), "bp");
  EXPECT_EQ(read_file(dir_ / "out" / "resource_packs" / "Cool RP" / "manifest.json"), "rp");
  EXPECT_FALSE(fs::exists(dir_ / "a.zip"));
}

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
  EXPECT_EQ(run({"pack", "--no-such-folder", p("x.zip")}), 2) << "an unknown option";
  EXPECT_EQ(run({"pack", "--", "--no-such-folder", p("x.zip")}), 1) << "a path that is missing";
}

}  // namespace
}  // namespace stowmark::commands
