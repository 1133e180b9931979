/*
 * Checks which paths scope_allows lets through for a list of patterns and a set of root folders.
 * Tables pair a path, and in one test a pattern, with the expected verdict, and the failing row is
 * printed. The function gets paths as plain strings, and the paths here need not exist on disk.
 */
#include "shell/fs_scope.h"

#include <gtest/gtest.h>

namespace stowmark::shell {
namespace {

// In order: the folders for $APPDATA, $APPLOCALDATA and $DOWNLOAD, the first two being the same
// here.
const ScopeRoots kRoots{"/home/u/.local/share/StowmarkByLarkspan",
                        "/home/u/.local/share/StowmarkByLarkspan", "/home/u/Downloads"};

struct Case {
  const char* path;
  bool allowed;
};

TEST(FsScope, DefaultScopeCoversTheThreeRootsAndNothingElse) {
  // A root matches itself and what lies below it. The "-evil", "X" and "Downloads2" rows share a
  // root's leading characters without being inside it, so a bare prefix comparison would wrongly
  // accept them.
  const Case cases[] = {
      {"/home/u/.local/share/StowmarkByLarkspan", true},
      {"/home/u/.local/share/StowmarkByLarkspan/settings.json", true},
      {"/home/u/.local/share/StowmarkByLarkspan/Projects/p/out/Content/a b.png", true},
      {"/home/u/.local/share/StowmarkByLarkspan/.hidden/x", true},
      {"/home/u/Downloads", true},
      {"/home/u/Downloads/sub/dir/pack.mcpack", true},
      {"/home/u/.local/share", false},
      {"/home/u/.local/share/StowmarkByLarkspan-evil/x", false},
      {"/home/u/.local/share/StowmarkByLarkspanX", false},
      {"/home/u/Downloads2/x", false},
      {"/home/u/.ssh/id_ed25519", false},
      {"/etc/passwd", false},
      {"/", false},
      {"relative/path", false},
      {"/home/u/Downloads/../.ssh/id_ed25519", false},  // unresolved ".." is never trusted
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope_allows(default_fs_scope(), kRoots, c.path), c.allowed) << c.path;
  }
}

TEST(FsScope, PatternShapes) {
  const ScopeRoots roots{"/data", "/local", "/dl"};
  struct PatternCase {
    const char* pattern;
    const char* path;
    bool allowed;
  };
  const PatternCase cases[] = {
      {"$APPDATA", "/data", true},
      {"$APPDATA", "/data/x", false},
      {"$APPDATA/*", "/data/x", true},
      {"$APPDATA/*", "/data/x/y", false},
      {"$APPDATA/**", "/data/x/y/z", true},
      {"$APPDATA/Projects/**", "/data/Projects/a/b", true},
      {"$APPDATA/Projects/**", "/data/ProjectsX/a", false},
      {"$APPDATA/*.json", "/data/settings.json", true},
      {"$APPDATA/*.json", "/data/settings.jsonx", false},
      {"$APPLOCALDATA/**", "/local/a", true},
      {"$DOWNLOAD/**/**", "/dl/a/b", true},
      {"$UNKNOWN/**", "/data/a", false},
      // The file-URL form names no plain path, not even the root.
      {"file:///**", "/", false},
      {"file:///**", "/etc/passwd", false},
      {"/opt/**", "/opt/x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope_allows({c.pattern}, roots, c.path), c.allowed) << c.pattern << " " << c.path;
  }
}

TEST(FsScope, UnknownRootMatchesNothing) {
  const ScopeRoots no_download{"/data", "/data", ""};
  EXPECT_FALSE(scope_allows(default_fs_scope(), no_download, "/x"));
  EXPECT_FALSE(scope_allows({"$DOWNLOAD/**"}, no_download, "/anything"));
  EXPECT_TRUE(scope_allows(default_fs_scope(), no_download, "/data/x"));
}

TEST(FsScope, AssetScopeIsTheDataFolderOnly) {
  EXPECT_TRUE(scope_allows(default_asset_scope(), kRoots,
                           "/home/u/.local/share/StowmarkByLarkspan/Projects/p/icon.png"));
  EXPECT_FALSE(scope_allows(default_asset_scope(), kRoots, "/home/u/Downloads/icon.png"));
  EXPECT_FALSE(scope_allows(default_asset_scope(), kRoots,
                            "/home/u/.local/share/StowmarkByLarkspan-evil/icon.png"));
}

}  // namespace
}  // namespace stowmark::shell
