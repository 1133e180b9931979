/*
 * Guards a single optional path with a mutex, so of several concurrent setters exactly one
 * succeeds, and each read returns a copy taken under the lock.
 */
#include "handle.h"

#include <mutex>

namespace stowmark {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_handle;
}  // namespace

bool set_app_data_handle(const std::filesystem::path& dir) {
  std::lock_guard lock(g_mutex);
  if (g_handle) return false;
  g_handle = dir;
  return true;
}

std::optional<std::filesystem::path> app_data_handle() {
  std::lock_guard lock(g_mutex);
  return g_handle;
}

void reset_app_data_handle_for_tests() {
  std::lock_guard lock(g_mutex);
  g_handle.reset();
}

}  // namespace stowmark
