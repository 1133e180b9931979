/*
 * Starts pthreads with a chosen stack size and lets them drain one shared queue. post appends a
 * task under the mutex and wakes one worker; each worker loops in run, takes the oldest task and
 * calls it with the mutex released. The destructor raises the stop flag, wakes the workers and
 * joins them, which waits for queued tasks too.
 */
#include "runtime/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <memory>

#include "runtime/worker_count.h"

namespace stowmark::runtime {
namespace {

struct ThreadStart {
  std::function<void()> fn;
};

void* thread_main(void* arg) {
  // Takes back the pointer that start_thread released, so the closure is destroyed when the thread
  // function ends.
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  start->fn();
  return nullptr;
}

bool start_thread(pthread_t* thread, size_t stack_bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(fn)});
  const int rc = pthread_create(thread, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  start.release();  // owned by the thread now
  return true;
}

WorkerPool* g_main_runtime = nullptr;

}  // namespace

WorkerPool::WorkerPool(unsigned threads, size_t stack_bytes) {
  // Asking for 0 threads still tries one. A thread that fails to start is skipped, so the pool can
  // be smaller than requested.
  for (unsigned i = 0; i < std::max(1u, threads); ++i) {
    pthread_t thread;
    if (start_thread(&thread, stack_bytes, [this] { run(); })) threads_.push_back(thread);
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping and drained
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Called outside the lock, so other workers can take tasks meanwhile and a task may itself
    // call post.
    task();
  }
}

WorkerPool* main_runtime() { return g_main_runtime; }
void set_main_runtime(WorkerPool* pool) { g_main_runtime = pool; }

WorkerPool& command_pool() {
  static WorkerPool pool(command_pool_size());
  return pool;
}

bool run_on_big_stack_thread(const std::function<void()>& fn) {
  pthread_t thread;
  if (!start_thread(&thread, 8 * 1024 * 1024, fn)) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace stowmark::runtime
