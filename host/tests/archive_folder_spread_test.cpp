// How extraction and copy hand their files to writer threads: a folder at a time, every file
// exactly once, with idle threads helping the folder that has the most files left.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "archive/folder_spread.h"

namespace stowmark::archive {
namespace {

std::vector<size_t> drain(FolderSpread& spread, FolderSpread::Cursor& cursor) {
  std::vector<size_t> got;
  while (auto k = spread.next(cursor)) got.push_back(*k);
  return got;
}

TEST(FolderSpread, OneThreadTakesFolderAfterFolderInTheOrderOfTheirFirstFile) {
  // Files 0..6 in folders 5, 9, 5, 2, 9, 5, 2.
  FolderSpread spread({5, 9, 5, 2, 9, 5, 2});
  FolderSpread::Cursor cursor;
  EXPECT_EQ(drain(spread, cursor), (std::vector<size_t>{0, 2, 5, 1, 4, 3, 6}));
  EXPECT_FALSE(spread.next(cursor));

  FolderSpread none({});
  EXPECT_FALSE(none.next(cursor));
}

TEST(FolderSpread, ThreadsTakeDifferentFoldersThenHelpTheLargestLeft) {
  // Folder 0 holds files 0..5, folder 1 file 6, folder 2 files 7..8.
  FolderSpread spread({0, 0, 0, 0, 0, 0, 1, 2, 2});
  FolderSpread::Cursor a, b, c;
  EXPECT_EQ(spread.next(a), 0u);
  EXPECT_EQ(spread.next(b), 6u);  // a folder of its own, not a's
  EXPECT_EQ(spread.next(c), 7u);
  // b's folder is done and none is left to start: it helps folder 0 (4 left), not 2 (1 left).
  EXPECT_EQ(spread.next(b), 1u);
  EXPECT_EQ(spread.next(a), 2u);
  EXPECT_EQ(spread.next(c), 8u);
  EXPECT_EQ(spread.next(c), 3u);  // c joins folder 0 too
  EXPECT_EQ(drain(spread, a), (std::vector<size_t>{4, 5}));
  EXPECT_FALSE(spread.next(b));
  EXPECT_FALSE(spread.next(c));
}

TEST(FolderSpread, ManyThreadsGetEveryFileOnceAndEachFoldersFilesInOrder) {
  // One large folder and many small ones, interleaved as an archive may list them.
  std::vector<size_t> folder_of;
  for (size_t k = 0; k < 20000; ++k) folder_of.push_back(k % 3 == 0 ? 1000 : k % 97);
  FolderSpread spread(folder_of);
  std::vector<std::atomic<int>> handed(folder_of.size());
  std::vector<std::vector<size_t>> per_thread(8);
  std::vector<std::thread> threads;
  for (auto& got : per_thread) {
    threads.emplace_back([&spread, &handed, &got] {
      FolderSpread::Cursor cursor;
      while (auto k = spread.next(cursor)) {
        handed[*k].fetch_add(1);
        got.push_back(*k);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t k = 0; k < handed.size(); ++k) ASSERT_EQ(handed[k].load(), 1) << "file " << k;
  // Within one thread, the files of one folder come in their order.
  for (const auto& got : per_thread) {
    std::vector<long> last(1001, -1);
    for (size_t k : got) {
      EXPECT_GT(static_cast<long>(k), last[folder_of[k]]) << "file " << k;
      last[folder_of[k]] = static_cast<long>(k);
    }
  }
}

TEST(FolderSpread, ByParentGroupsTheFilesOfOneParentFolder) {
  const std::filesystem::path a = "/out/pack/entity/a.json", top = "/out/pack/a.json",
                              b = "/out/pack/entity/b.json", deeper = "/out/pack/entity/sub/a.json";
  FolderSpread spread = FolderSpread::by_parent({&a, &top, &b, &deeper});
  FolderSpread::Cursor cursor;
  // a and b share a folder; the pack's top and the deeper folder are folders of their own.
  EXPECT_EQ(drain(spread, cursor), (std::vector<size_t>{0, 2, 1, 3}));
}

}  // namespace
}  // namespace stowmark::archive
