// Choosing the host log file for one start: one file per start, named after the start time,
// appended to when two starts share a second, and set aside when it has grown too large.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace stowmark::log {

// Ten million bytes, not 10 MiB.
inline constexpr std::uintmax_t kLogSizeLimit = 10'000'000;

// "stowmark-<%Y-%m-%d_%H-%M-%S>.log" in local time.
std::string log_file_name(std::chrono::system_clock::time_point start);

// Creates the folder when needed and returns the path to append to. An existing file of the
// same name above the size limit is kept under "<stem>_<%Y-%m-%d_%H-%M-%S>.log"; when that
// name is taken too, "_2", "_3", ... is added before ".log" so no earlier log is ever
// overwritten. Returns nullopt with a reason when the folder or the rename fails.
std::optional<std::filesystem::path> prepare_log_file(const std::filesystem::path& folder,
                                                      std::chrono::system_clock::time_point start,
                                                      std::string* error);

}  // namespace stowmark::log
