// What the native client adds to every report about the machine and the process: the
// operating-system, device and runtime contexts, and the loaded images with their build ids
// so native addresses can be symbolicated on the server.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace stowmark::crash {

// {"os": {...}, "device": {...}, "runtime": {...}}; read once per call, no host name.
nlohmann::json native_contexts();

// "debug_meta.images" entries for the ELF objects loaded in this process.
nlohmann::json loaded_images();

// The server's debug id form of an ELF build id: the first 16 bytes as a GUID whose first
// three fields are stored little-endian (zero-padded when the build id is shorter).
std::string debug_id_from_build_id(const std::vector<uint8_t>& build_id);
std::string hex(const std::vector<uint8_t>& bytes);

// Raw instruction addresses of the calling thread, innermost first.
std::vector<uintptr_t> capture_stack(int skip);
// "stacktrace" object for the addresses: frames oldest first, as the server expects.
nlohmann::json stacktrace_json(const std::vector<uintptr_t>& addresses);

}  // namespace stowmark::crash
