// HANDLE: the process-wide, set-once cell holding the application data folder. The start-up
// hook fills it; the session task and the commands read it.
#pragma once

#include <filesystem>
#include <optional>

namespace stowmark {

// Stores the folder; false when the cell was already set.
bool set_app_data_handle(const std::filesystem::path& dir);
// The folder, or nullopt before the start-up hook ran.
std::optional<std::filesystem::path> app_data_handle();
// Test-only: empties the cell.
void reset_app_data_handle_for_tests();

}  // namespace stowmark
