// The process-wide, set-once cell holding the application data folder. The start-up hook
// fills it; the session task and the page's commands read it.
#pragma once

#include <filesystem>
#include <optional>

namespace stowmark {

// Stores the folder; false when the cell was already set.
bool set_data_folder(const std::filesystem::path& dir);
// The folder, or nullopt before the start-up hook ran.
std::optional<std::filesystem::path> data_folder();
// Test-only: empties the cell.
void reset_data_folder_for_tests();

}  // namespace stowmark
