/*
 * Keeps one optional path behind a mutex: the first set wins, later ones are refused until a
 * reset, and readers get a copy they can use unlocked.
 */
#include "base/data_folder.h"

#include <mutex>

namespace stowmark {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_data_folder;
}  // namespace

bool set_data_folder(const std::filesystem::path& dir) {
  std::lock_guard lock(g_mutex);
  if (g_data_folder) return false;
  g_data_folder = dir;
  return true;
}

std::optional<std::filesystem::path> data_folder() {
  std::lock_guard lock(g_mutex);
  return g_data_folder;
}

void reset_data_folder_for_tests() {
  std::lock_guard lock(g_mutex);
  g_data_folder.reset();
}

}  // namespace stowmark
