/*
 * Creates the record of this run, publishes it in a slot and writes it to disk as JSON.
 * spawn_session_task posts the work to the main runtime; initialize builds the record and passes
 * it to the slot's store, which calls persist_session while it holds the slot's mutex. Readers
 * block in uuid until store or mark_failed sets finished_, or until their wait runs out.
 */
#include "session/session.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/data_folder.h"
#include "identity/uuid.h"
#include "io/replace_file.h"
#include "log/host_log.h"
#include "runtime/worker_pool.h"

namespace stowmark {

SessionSlot GLOBAL_SESSION;

namespace {

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form fills our own buffer instead of a static one shared between threads, as
  // this can run on a pool worker.
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The page reads the path back as JSON text; a folder name that is not UTF-8 cannot be
// written as JSON.
bool representable_as_text(const std::filesystem::path& path) {
  // dump throws type_error on invalid UTF-8. serialize_session would throw on the same path, so
  // testing here keeps that from happening while the slot is being filled.
  try {
    (void)nlohmann::json(path.native()).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

void persist_session(const Session& session, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    log::log_error("Failed to create the session folder " + folder.string() + ": " +
                   error.message());
    return;
  }
  const std::filesystem::path file = folder / "session.json";
  // Replaced in one step so the page never reads a half-written file.
  error = io::replace_file(file, serialize_session(session));
  if (error) {
    log::log_error("Failed to write the session file " + file.string() + ": " + error.message());
  }
}

}  // namespace

void SessionSlot::mark_failed() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  settled_.notify_all();
}

std::string SessionSlot::uuid(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // A timeout and a failed task both leave session_ empty here, so one test below covers both.
  settled_.wait_for(lock, wait, [this] { return finished_; });
  return session_ ? session_->uuid : std::string();
}

std::optional<Session> SessionSlot::snapshot() {
  std::lock_guard lock(mutex_);
  return session_;
}

void SessionSlot::reset_for_tests() {
  std::lock_guard lock(mutex_);
  session_.reset();
  finished_ = false;
}

std::string serialize_session(const Session& session) {
  // The ordered type keeps members in insertion order; plain nlohmann::json would sort them and
  // put "app_data_path" first.
  nlohmann::ordered_json json;
  json["uuid"] = session.uuid;
  json["date"] = session.date;
  json["changed"] = session.changed;
  json["app_data_path"] = session.app_data_path;
  return json.dump(2);
}

void Session::initialize(SessionSlot& slot, const std::optional<std::filesystem::path>& app_data) {
  if (!app_data || !representable_as_text(*app_data)) {
    log::log_error("Session not created: the application data folder is not available as text");
    // Settles the slot without a record, so readers return at once instead of sitting out their
    // whole wait.
    slot.mark_failed();
    return;
  }
  Session session;
  session.uuid = new_uuid_v4();
  session.date = local_date();
  session.changed = false;
  session.app_data_path = app_data->string();
  // Built before the record is moved into the slot, since it needs the uuid.
  const std::filesystem::path folder = *app_data / "Sessions" / session.uuid;
  // A failed write leaves the record set: the page still gets the identifier and builds
  // the session data itself when it finds no file.
  slot.store(std::move(session), [&](const Session& stored) { persist_session(stored, folder); });
}

void Session::initialize_global() { initialize(GLOBAL_SESSION, data_folder()); }

void spawn_session_task() {
  if (runtime::WorkerPool* pool = runtime::main_runtime()) {
    pool->post([] { Session::initialize_global(); });
  } else {
    Session::initialize_global();
  }
}

std::string get_session_uuid(std::chrono::milliseconds wait) { return GLOBAL_SESSION.uuid(wait); }

}  // namespace stowmark
