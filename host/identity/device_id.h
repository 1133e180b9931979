// The device identifier sent with analytics events. Tried in order: a keyed hash of the
// machine's identity ("hw-"), a hash of system facts ("sys-"), a random UUID ("gen-").
// The raw machine identity never leaves the machine: only its keyed hash does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "identity/siphash.h"

namespace stowmark {

// Where the facts are read from; tests point these at fixture files.
struct DeviceIdSources {
  std::filesystem::path machine_id, dbus_machine_id, cpuinfo, os_release, mounts;

  static DeviceIdSources system();
};

// Writes the "[Analytics] ..." progress lines to standard output. Never empty.
std::string get_device_unique_id();
std::string get_device_unique_id(const DeviceIdSources& sources);
std::string get_device_unique_id(const DeviceIdSources& sources, std::ostream& progress);

// "hw-" + the HMAC-SHA-256 of `machine_id` keyed with the application identifier, its first
// 16 bytes formatted as a lower-case UUID.
std::string hardware_device_id(std::string_view machine_id);

// "sys-" + SipHash-1-3 of the text followed by one 0xFF byte, in lower-case hex without
// leading zeros.
std::string system_info_device_id(std::string_view combined);

}  // namespace stowmark
