// One instance per data folder, and the files and folders handed to the app when it starts
// (command line, or a double-click in the file manager through the desktop entry's %F).
//
// The GTK application is unique under `application_id`: a second start registers, finds the
// running instance, hands it its paths (or just asks it to activate) and exits, so two windows
// never work on the same data folder. The running instance grants each handed-over path read
// access for the run, exactly as a choice in an open dialog does, queues it, and tells the
// page with the "open-paths" event; the page takes the queue with
// "plugin:launch|take_open_paths". The queue also covers the first start, whose page asks
// once it has loaded.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/command_table.h"

namespace stowmark::shell {

// The product's id for the default data folder (what the desktop entry is named after);
// any other data folder (tests, a second profile through XDG_DATA_HOME) gets its own id
// derived from the folder, so each data folder has its own single instance.
std::string application_id(const std::filesystem::path& data_dir,
                           const std::filesystem::path& default_data_dir);

// The data folder `resolve_app_data_dir` gives when XDG_DATA_HOME is unset.
std::filesystem::path default_app_data_dir();

// The process arguments (program name excluded) that name paths to open, made absolute
// against `cwd`. Options (starting with "-") are the process entry's, not paths.
std::vector<std::string> open_arguments(const std::vector<std::string>& args,
                                        const std::filesystem::path& cwd);

// Main thread: grants `paths` read access for the run, queues them for the page and emits
// "open-paths".
void hand_over_paths(const std::vector<std::filesystem::path>& paths);

// A restart starts the program again before this instance has closed. The new process gets
// this variable (the restarting process's id) and waits for that process to end before it
// registers, so it does not hand itself over to the instance that is closing and end too.
inline constexpr const char* kRestartOfVariable = "STOWMARK_RESTART_OF";

// Waits (at most `limit`) for the process named by kRestartOfVariable to end, then removes
// the variable so later starts from this process do not wait. Without the variable: at once.
void wait_for_restarted_instance(std::chrono::milliseconds limit = std::chrono::seconds(10));

// "plugin:launch|take_open_paths": the queued paths in order, as `{path, isFolder}`, emptying
// the queue.
void register_launch_service(channel::CommandTable& table);

}  // namespace stowmark::shell
