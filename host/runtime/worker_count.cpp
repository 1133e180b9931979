#include "runtime/worker_count.h"

#include <algorithm>
#include <thread>

namespace stowmark::runtime {

namespace {
constexpr size_t kMinFilesForThreads = 8;
constexpr uint64_t kMinBytesForThreads = uint64_t{4} << 20;
// An import runs up to four long archive jobs at once (the content's extraction or copy and a
// pack archive per pack), while the page keeps reading texts and writing its files and logs.
constexpr size_t kMinCommandThreads = 8;
}  // namespace

size_t processor_count() { return std::max(1u, std::thread::hardware_concurrency()); }

size_t foreground_job_threads() {
  const size_t processors = processor_count();
  return processors > 4 ? processors - 2 : processors;
}

size_t command_pool_size() { return std::max(kMinCommandThreads, processor_count()); }

size_t worker_count(size_t requested, size_t jobs) {
  const size_t threads = requested != 0 ? requested : processor_count();
  return std::min(threads, jobs);
}

size_t file_worker_count(size_t requested, size_t files, uint64_t bytes) {
  if (files < kMinFilesForThreads && bytes < kMinBytesForThreads) return std::min<size_t>(1, files);
  return worker_count(requested, files);
}

}  // namespace stowmark::runtime
