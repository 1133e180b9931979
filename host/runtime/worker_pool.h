// A fixed set of worker threads draining one task queue. The process keeps two: the runtime
// built at start (session task) and the command pool, made on first use (async commands and
// file services). Destruction finishes queued tasks and joins the threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace stowmark::runtime {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads, size_t stack_bytes = 8 * 1024 * 1024);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when the pool could not start any thread.
  bool started() const { return !threads_.empty(); }
  void post(std::function<void()> task);

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<pthread_t> threads_;
};

// The runtime built at process start (start-up step 1); null before.
WorkerPool* main_runtime();
void set_main_runtime(WorkerPool* pool);
// The shell's pool for async commands and service work, created on first use.
WorkerPool& command_pool();

// Runs `fn` on a new thread with an 8 MiB stack and waits for it; false when the thread
// could not be started.
bool run_on_big_stack_thread(const std::function<void()>& fn);

}  // namespace stowmark::runtime
