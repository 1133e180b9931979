// The naming rules: exclusion tables, litter filters, the renaming of entries on import, the
// safety of rewritten names, UTF-8 checks and MS-DOS time stamps.
#include <gtest/gtest.h>

#include "archive/names.h"

namespace stowmark::archive {
namespace {

// Names and folders are kept in two separate lists. "build" is excluded as a folder only, so
// asking the name check about it must give false.
TEST(ArchiveNames, FixedExclusionsOfThePackager) {
  for (const char* name : {"world_behavior_pack_history.json", "world_resource_pack_history.json",
                           "level.dat_old", ".mcattributes", "README.md"}) {
    EXPECT_TRUE(is_fixed_excluded_name(name)) << name;
  }
  for (const char* name : {"node_modules", "target", "build"}) {
    EXPECT_TRUE(is_fixed_excluded_folder(name)) << name;
    EXPECT_FALSE(is_fixed_excluded_name(name)) << name << " is a folder-only exclusion";
  }
  // Exact and case-sensitive.
  for (const char* name : {"readme.md", "README.md.bak", "level.dat", "Build", "builds", ""}) {
    // These are near misses: other case, a longer name, or the start of an excluded one. level.dat
    // must get through although level.dat_old is excluded.
    EXPECT_FALSE(is_fixed_excluded_name(name)) << name;
    EXPECT_FALSE(is_fixed_excluded_folder(name)) << name;
  }
}

// The whole entry path is searched, not just its last part, so a file deep inside __MACOSX/ is
// found by its folder. The case has to match.
TEST(ArchiveNames, ExtractionLitterIsASubstringTest) {
  EXPECT_TRUE(is_archive_litter("__MACOSX/"));
  EXPECT_TRUE(is_archive_litter("__MACOSX/Addon/._manifest.json"));
  EXPECT_TRUE(is_archive_litter("Addon/._manifest.json"));
  EXPECT_TRUE(is_archive_litter(".DS_Store"));
  EXPECT_TRUE(is_archive_litter("Addon/.DS_Store"));
  EXPECT_FALSE(is_archive_litter("._top.json"));  // no "/" before it: only litter below a folder counts
  EXPECT_FALSE(is_archive_litter("Addon/manifest.json"));
  EXPECT_FALSE(is_archive_litter("__macosx/a"));
}

TEST(ArchiveNames, FolderCopyExclusionTable) {
  // The answer depends on the name together with the kind. README.md is excluded as either, build
  // only as a folder. Names here are single components, so "._manifest.json" counts without a
  // slash before it, unlike in is_archive_litter.
  struct Row {
    const char* name;
    bool folder;
    bool excluded;
  };
  const Row rows[] = {
      {"world_behavior_pack_history.json", false, true},
      {"world_resource_pack_history.json", false, true},
      {"level.dat_old", false, true},
      {".mcattributes", false, true},
      {"README.md", false, true},
      {"README.md", true, true},
      {".DS_Store", false, true},
      {"._manifest.json", false, true},
      {"._textures", true, true},
      {"__MACOSX", true, true},
      {"__MACOSX", false, false},  // only folders of that name
      {"main.ts", false, true},
      {"types.d.ts", false, true},
      {"pack.zip", false, true},
      {"pack.rar", false, true},
      {"main.js", false, false},
      {"node_modules", true, true},
      {"target", true, true},
      {"build", true, true},
      {"build", false, false},
      {"node_modules", false, false},
      {"manifest.json", false, false},
      {"textures", true, false},
      {"scripts", true, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(is_copy_excluded(row.name, row.folder), row.excluded)
        << row.name << (row.folder ? " (folder)" : " (file)");
  }
}

TEST(ArchiveNames, TheRewritingTableHolds) {
  // The fields are the prefix to remove, the behavior pack folder and the resource pack folder.
  // "Addon/Cool BP/manifest.json" first loses "Addon/", then "behavior_packs/" is put in front of
  // the matching folder. Without the prefix, as in "Other/Cool BP/x.json", it goes in the middle
  // of the path.
  const RewriteRules rules{"Addon/", "Cool BP", "Cool RP"};
  EXPECT_EQ(rewrite_entry_name("Addon/Cool BP/manifest.json", rules),
            "behavior_packs/Cool BP/manifest.json");
  EXPECT_EQ(rewrite_entry_name("Addon/Cool RP/textures/a.png", rules),
            "resource_packs/Cool RP/textures/a.png");
  EXPECT_EQ(rewrite_entry_name("Addon/readme.txt", rules), "readme.txt");
  EXPECT_EQ(rewrite_entry_name("Other/Cool BP/x.json", rules),
            "Other/behavior_packs/Cool BP/x.json");
}

TEST(ArchiveNames, TheAddonRuleMatchesWholeComponentsOnly) {
  // A plain text search would also hit "notes for Cool BP.txt" or "Cool BPX". Comparing between
  // slashes avoids that, and a name that consists of the folder alone still matches.
  const RewriteRules rules{"Addon/", "Cool BP", "Cool RP"};
  // A file whose name merely contains the folder name keeps its name.
  EXPECT_EQ(rewrite_entry_name("Addon/Cool BP/notes for Cool BP.txt", rules),
            "behavior_packs/Cool BP/notes for Cool BP.txt");
  EXPECT_EQ(rewrite_entry_name("notes for Cool BP.txt", rules), "notes for Cool BP.txt");
  EXPECT_EQ(rewrite_entry_name("Cool BPX/a.json", rules), "Cool BPX/a.json");
  EXPECT_EQ(rewrite_entry_name("XCool BP/a.json", rules), "XCool BP/a.json");
  // Folder entries keep their trailing "/".
  EXPECT_EQ(rewrite_entry_name("Addon/Cool BP/", rules), "behavior_packs/Cool BP/");
  EXPECT_EQ(rewrite_entry_name("Cool RP", rules), "resource_packs/Cool RP");
  // The first matching component.
  EXPECT_EQ(rewrite_entry_name("Cool BP/Cool BP/a", rules), "behavior_packs/Cool BP/Cool BP/a");
}

TEST(ArchiveNames, TheBehaviorPackWinsWhenBothMatch) {
  // In "RP/BP/a" the resource folder comes first in the path, yet only the behavior folder is
  // rewritten. One name gets at most one of the two insertions.
  const RewriteRules rules{std::nullopt, "BP", "RP"};
  EXPECT_EQ(rewrite_entry_name("RP/BP/a", rules), "RP/behavior_packs/BP/a");
  EXPECT_EQ(rewrite_entry_name("RP/a", rules), "resource_packs/RP/a");
}

TEST(ArchiveNames, FolderNamesOfSeveralComponents) {
  // A folder of several components has to match as an unbroken run, so "Cool BP" without "Addon"
  // before it is left alone. The slash at the end of "Cool RP/" makes no difference.
  const RewriteRules rules{std::nullopt, "Addon/Cool BP", "Cool RP/"};
  EXPECT_EQ(rewrite_entry_name("Addon/Cool BP/manifest.json", rules),
            "behavior_packs/Addon/Cool BP/manifest.json");
  EXPECT_EQ(rewrite_entry_name("Cool BP/manifest.json", rules), "Cool BP/manifest.json");
  EXPECT_EQ(rewrite_entry_name("x/Cool RP/a.png", rules), "x/resource_packs/Cool RP/a.png");
  // Empty or slash-only folder names never match.
  EXPECT_EQ(rewrite_entry_name("a/b", RewriteRules{std::nullopt, "", "/"}), "a/b");
}

TEST(ArchiveNames, ThePrefixIsRemovedOnceAndOnlyFromTheFront) {
  // One copy goes and the second stays, so a folder that really is called Addon inside the add-on
  // survives.
  EXPECT_EQ(strip_prefix_once("Addon/Addon/x", std::string("Addon/")), "Addon/x");
  EXPECT_EQ(strip_prefix_once("Other/Addon/x", std::string("Addon/")), "Other/Addon/x");
  EXPECT_EQ(strip_prefix_once("Addon/", std::string("Addon/")), "");
  EXPECT_EQ(strip_prefix_once("Addon/x", std::nullopt), "Addon/x");
  EXPECT_EQ(strip_prefix_once("Addon/x", std::string()), "Addon/x");
  // Without folder names the add-on rule changes nothing.
  EXPECT_EQ(rewrite_entry_name("Addon/Cool BP/a", RewriteRules{"Addon/", {}, {}}), "Cool BP/a");
}

TEST(ArchiveNames, SafeRelativeNames) {
  // Dots matter only when ".." is a whole component, so "..a" and "b.." are ordinary names. A
  // trailing slash is fine, since folder entries have one.
  for (const char* name : {"a.txt", "a/b/c.txt", "a/", "", "..a/b", "a/..b", "a/b../c", "./a"}) {
    EXPECT_TRUE(is_safe_relative_name(name)) << name;
  }
  for (const char* name :
       {"/abs.txt", "/", "..", "../x", "a/../../x", "a/..", "a\\..\\x", "\\abs", "a/../b"}) {
    // "a/../b" is refused although it would stay inside the folder: paths are not resolved first,
    // a single ".." is enough. Backslashes count as separators too.
    EXPECT_FALSE(is_safe_relative_name(name)) << name;
  }
  // The length of 3 keeps the zero byte in the string. Without it only "a" would be tested, which
  // is a valid name.
  EXPECT_FALSE(is_safe_relative_name(std::string("a\0b", 3)));
}

TEST(ArchiveNames, Utf8Validation) {
  EXPECT_TRUE(is_valid_utf8("plain"));
  // Sequences of two, three and four bytes, so each multi-byte length is accepted once before the
  // malformed ones below.
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("caf\xE9"));           // Latin-1
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(is_valid_utf8("\xE2\x98"));          // truncated
}

TEST(ArchiveNames, DosTimeStampsInUtc) {
  // 2024-02-29 13:45:59 UTC: seconds are kept to the even second below.
  const DosDateTime stamp = dos_date_time_utc(1709214359);
  // Seven bits of years since 1980, four of month and five of day: 44, 2 and 29 make 22621.
  EXPECT_EQ(stamp.date, ((2024 - 1980) << 9) | (2 << 5) | 29);
  // Five bits of hours, six of minutes and five of seconds halved. Second 59 becomes 29, which
  // reads back as 58, and the whole value is 28093.
  EXPECT_EQ(stamp.time, (13 << 11) | (45 << 5) | (58 / 2));
  // 1980-01-01 00:00:00 when the instant has no MS-DOS form.
  for (int64_t unsupported : {int64_t{0}, int64_t{315532799}, int64_t{4354819200}}) {
    // The three instants are in 1970, one second before 1980, and at the start of 2108. Seven bits
    // of years reach 1980 + 127 = 2107, so the last one is the first second that no longer fits.
    const DosDateTime fallback = dos_date_time_utc(unsupported);
    EXPECT_EQ(fallback.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(fallback.time, 0);
  }
  const DosDateTime first = dos_date_time_utc(315532800);  // 1980-01-01 00:00:00
  // The earliest instant that can be stored gives the same stamp as the fallback, so there is no
  // jump at the lower end.
  EXPECT_EQ(first.date, (1 << 5) | 1);
  EXPECT_EQ(first.time, 0);
}

}  // namespace
}  // namespace stowmark::archive
