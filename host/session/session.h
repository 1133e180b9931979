// The session of this run: a random identifier, kept in memory for the page and written
// once to "Sessions/<uuid>/session.json" in the data folder. After that first write the page
// owns the file; the host never reads it back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace stowmark {

class SessionSlot;

struct Session {
  std::string uuid;  // random version-4 UUID, lower-case hyphenated
  std::string date;  // local date at creation, "%Y-%m-%d"
  bool changed = false;
  std::string app_data_path;  // the data folder as text

  // The session task: reads the data folder from data_folder() and fills GLOBAL_SESSION.
  static void initialize_global();
  // The same work against any slot and folder (nullopt: the folder is unknown).
  static void initialize(SessionSlot& slot, const std::optional<std::filesystem::path>& app_data);
};

// A slot that is empty until the session task fills it and is never emptied again. Readers
// wait for the task instead of racing it: a page that asks for the session in its first
// moments gets the identifier, not an empty answer.
class SessionSlot {
 public:
  // Stores the record and runs `persist` before the lock is released, so a waiting reader
  // sees the identifier only once the session file has been written (or failed to be).
  template <typename Persist>
  void store(Session session, Persist&& persist) {
    std::unique_lock lock(mutex_);
    session_ = std::move(session);
    persist(*session_);
    finished_ = true;
    lock.unlock();
    settled_.notify_all();
  }
  // The task ended without a record; readers stop waiting and answer "".
  void mark_failed();

  // The identifier, waiting up to `wait` for the task to finish; "" when the task failed
  // or did not finish in time.
  std::string uuid(std::chrono::milliseconds wait);
  std::optional<Session> snapshot();

  void reset_for_tests();

 private:
  std::mutex mutex_;
  std::condition_variable settled_;
  std::optional<Session> session_;
  bool finished_ = false;
};

// The process-wide session slot.
extern SessionSlot GLOBAL_SESSION;

// "session.json" exactly as written: two-space indent, members "uuid", "date", "changed",
// "app_data_path" in that order, no line break after the closing brace.
std::string serialize_session(const Session& session);

// Posts the session task on runtime::main_runtime() (runs it in place when there is none).
void spawn_session_task();

// The session's identifier for the page, waiting for the session task when it is still
// running.
std::string get_session_uuid(std::chrono::milliseconds wait = std::chrono::seconds(5));

}  // namespace stowmark
