#include "runtime/worker_count.h"

#include <algorithm>
#include <thread>

namespace stowmark::runtime {

namespace {
constexpr size_t kMinFilesForThreads = 8;
constexpr uint64_t kMinBytesForThreads = uint64_t{4} << 20;
}  // namespace

size_t worker_count(size_t requested, size_t jobs) {
  const size_t threads =
      requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  return std::min(threads, jobs);
}

size_t file_worker_count(size_t requested, size_t files, uint64_t bytes) {
  if (files < kMinFilesForThreads && bytes < kMinBytesForThreads) return std::min<size_t>(1, files);
  return worker_count(requested, files);
}

}  // namespace stowmark::runtime
