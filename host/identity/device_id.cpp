/*
 * Picks a device identifier from the steadiest source that answers, writing a progress line at
 * each step. A stored machine identity is tried first and leaves here only as a keyed hash.
 * Failing that, the processor name, system version and root device that could be read are joined
 * and hashed, and with none of them a random UUID is used. The file readers report failure through
 * empty optionals, so a missing file moves the choice on instead of ending it. Nothing here stores
 * the result: the hashed forms repeat because their inputs do, while the random form differs on
 * each call.
 */
#include "identity/device_id.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "base/config.h"
#include "identity/uuid.h"

namespace stowmark {
namespace {

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// An empty file gives a `text` that is set but empty; `error` is filled only when `text` is not
// set. read_machine_id needs the difference to word its message.
struct ReadResult {
  std::optional<std::string> text;
  std::string error;
};

ReadResult read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, std::strerror(errno)};
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return {std::nullopt, "read error"};
  return {buffer.str(), {}};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The machine identity from the first file that holds one; an error text otherwise.
std::optional<std::string> read_machine_id(const DeviceIdSources& sources, std::string* error) {
  // Failures gather in the order tried, for example "/etc/machine-id: No such file or directory;
  // /var/lib/dbus/machine-id: empty". `*error` is written only when no file gave an identity.
  std::string errors;
  for (const auto& path : {sources.machine_id, sources.dbus_machine_id}) {
    if (path.empty()) continue;
    const ReadResult read = read_text(path);
    if (read.text) {
      // Trimming keeps the file's final newline out of the hash, where it would change the
      // identifier.
      std::string id = trim(*read.text);
      if (!id.empty()) return id;
    }
    if (!errors.empty()) errors += "; ";
    errors += path.string() + ": " + (read.text ? std::string("empty") : read.error);
  }
  *error = errors.empty() ? std::string("no machine identity file") : errors;
  return std::nullopt;
}

std::optional<std::string> cpu_brand(const std::filesystem::path& cpuinfo) {
  const ReadResult read = read_text(cpuinfo);
  if (!read.text) return std::nullopt;
  for (const std::string& line : lines_of(*read.text)) {
    // The split is at the first colon, so later colons stay in the value. The key is trimmed
    // because /proc/cpuinfo pads it with a tab: "model name\t: X" gives "X".
    const auto colon = line.find(':');
    if (colon == std::string::npos || trim(line.substr(0, colon)) != "model name") continue;
    return trim(line.substr(colon + 1));  // the first processor's entry
  }
  return std::nullopt;
}

std::optional<std::string> os_version(const std::filesystem::path& os_release) {
  const ReadResult read = read_text(os_release);
  if (!read.text) return std::nullopt;
  for (const std::string& line : lines_of(*read.text)) {
    if (line.rfind("VERSION_ID=", 0) != 0) continue;
    std::string value = trim(line.substr(std::strlen("VERSION_ID=")));
    // The size check keeps a lone quote from matching itself as both ends, which would make size()
    // - 2 wrap around. "22.04" in quotes becomes 22.04, and an empty quoted value counts as no
    // version.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// Fields of /proc/self/mounts encode space, tab, newline and backslash as \ooo.
std::string decode_mount_field(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash, and all must be octal digits: "a\040b" becomes
    // "a b". Anything else is copied as it stands, backslash included.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out.push_back(static_cast<char>(std::stoi(std::string(digits), nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::optional<std::string> root_volume(const std::filesystem::path& mounts) {
  const ReadResult read = read_text(mounts);
  if (!read.text) return std::nullopt;
  std::optional<std::string> device;
  for (const std::string& line : lines_of(*read.text)) {
    // Splitting at whitespace works because spaces inside a field are still encoded; decoding has
    // to wait until the fields are apart.
    std::istringstream fields(line);
    std::string source, target;
    if (!(fields >> source >> target)) continue;
    // A later mount on "/" hides the earlier ones, so the last entry is the live root.
    if (target == "/") device = decode_mount_field(source);
  }
  return device;
}

// A volume name in quoted, escaped form: backslash, double quote and control characters
// are escaped so that the combined text stays one unambiguous line.
std::string quoted_volume_name(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // escaped too; with it, UTF-8 text passes through unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out += "\"";
  return out;
}

void say(std::ostream& progress, const std::string& line) {
  progress << line << std::endl;  // flushed per line: these lines interleave with the log
}

}  // namespace

DeviceIdSources DeviceIdSources::system() {
  return {"/etc/machine-id", "/var/lib/dbus/machine-id", "/proc/cpuinfo", "/etc/os-release",
          "/proc/self/mounts"};
}

std::string hardware_device_id(std::string_view machine_id) {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure.
  if (sodium_init() < 0) std::abort();
  // The identifier is the HMAC key, so changing it changes every "hw-" identifier.
  const std::string_view key = app::kIdentifier;
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(machine_id.data()),
                                machine_id.size());
  std::array<uint8_t, crypto_auth_hmacsha256_BYTES> mac{};
  crypto_auth_hmacsha256_final(&state, mac.data());
  // The MAC has 32 bytes and the second half is dropped. No version or variant bits are set, so
  // the text has only the shape of a UUID.
  return "hw-" + format_uuid(std::span<const uint8_t, 16>(mac.data(), 16));
}

std::string system_info_device_id(std::string_view combined) {
  std::string bytes(combined);
  bytes.push_back(static_cast<char>(0xff));
  // A 64-bit value needs at most 16 hex digits, plus the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(siphash13(bytes)));
  return std::string("sys-") + hex;
}

std::string get_device_unique_id() { return get_device_unique_id(DeviceIdSources::system()); }

std::string get_device_unique_id(const DeviceIdSources& sources) {
  return get_device_unique_id(sources, std::cout);
}

std::string get_device_unique_id(const DeviceIdSources& sources, std::ostream& progress) {
  say(progress, "[Analytics] Starting device ID generation process");

  std::string error;
  if (const auto machine_id = read_machine_id(sources, &error)) {
    std::string id = hardware_device_id(*machine_id);
    say(progress, "[Analytics] Successfully generated hardware ID: " + id);
    return id;
  }
  say(progress, "[Analytics] Error getting machine ID: " + error + ", trying alternative methods");
  say(progress, "[Analytics] Trying system info strategy");

  // The order, prefix, quoting and separator of the parts all enter the hash, so changing one
  // changes existing "sys-" identifiers. So does a fact that becomes readable or unreadable
  // between runs. With all three present the text looks like cpu-X|22.04|"/dev/sda1".
  std::vector<std::string> parts;
  if (const auto brand = cpu_brand(sources.cpuinfo)) {
    parts.push_back("cpu-" + *brand);
    say(progress, "[Analytics] Adding CPU info: " + parts.back());
  }
  if (const auto version = os_version(sources.os_release)) {
    parts.push_back(*version);
    say(progress, "[Analytics] Adding OS info: " + parts.back());
  }
  if (const auto volume = root_volume(sources.mounts)) {
    parts.push_back(quoted_volume_name(*volume));
    say(progress, "[Analytics] Adding disk info: " + parts.back());
  }

  if (!parts.empty()) {
    std::string combined;
    for (const std::string& part : parts) {
      if (!combined.empty()) combined += '|';
      combined += part;
    }
    say(progress, "[Analytics] Combined system info: " + combined);
    std::string id = system_info_device_id(combined);
    say(progress, "[Analytics] Generated system-based device ID: " + id);
    return id;
  }

  say(progress, "[Analytics] All strategies failed, generating random UUID as last resort");
  std::string id = "gen-" + new_uuid_v4();
  say(progress, "[Analytics] Generated fallback device ID: " + id);
  return id;
}

}  // namespace stowmark
