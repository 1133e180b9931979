/*
 * Collects facts about the machine and the running process as JSON for reports. The contexts come
 * from uname, /etc/os-release and /proc, and the distribution, memory and CPU model are left out
 * when they cannot be read. Loaded images are found by walking the dynamic loader's list, with
 * build ids taken from the notes already mapped in memory. Images and stack frames write addresses
 * in the same hex form, so a frame can be matched to the image whose range holds it.
 */
#include "crash/native_context.h"

#include <elf.h>
#include <execinfo.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace stowmark::crash {
namespace {

std::string address_hex(uint64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

// KEY="value" lines of /etc/os-release.
std::string os_release_value(const std::string& key) {
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    // The match must start the line and include '=', so "NAME" does not pick up "PRETTY_NAME=".
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // The size check keeps a lone quote from making the length below wrap round.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

uint64_t total_memory_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  // Takes a label and a number per line and skips the unit after it. "MemTotal: 2048 kB" returns
  // 2097152; if extraction fails first, the result is 0.
  while (in >> key >> kib) {
    if (key == "MemTotal:") return kib * 1024;
    in.ignore(1 << 10, '\n');
  }
  return 0;
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    // The file repeats this line per processor; the first one decides.
    if (line.rfind("model name", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return {};
}

std::vector<uint8_t> build_id_of(const dl_phdr_info* info) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    // Program headers hold addresses relative to the load address, so dlpi_addr has to be added to
    // reach the mapped note.
    const auto* cursor = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
    const auto* end = cursor + ph.p_memsz;
    while (cursor + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, cursor, sizeof note);
      const uint8_t* name = cursor + sizeof note;
      // Name and descriptor are padded to four bytes, while the stored sizes are not: a 5-byte
      // name takes up 8.
      const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
      const uint8_t* next = desc + ((note.n_descsz + 3) & ~3u);
      if (next > end) break;
      // Comparing four bytes includes the terminating NUL, which n_namesz counts as well.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
          std::memcmp(name, "GNU", 4) == 0) {
        return {desc, desc + note.n_descsz};
      }
      cursor = next;
    }
  }
  return {};
}

}  // namespace

std::string hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string debug_id_from_build_id(const std::vector<uint8_t>& build_id) {
  std::vector<uint8_t> guid(16, 0);
  std::copy_n(build_id.begin(), std::min<size_t>(16, build_id.size()), guid.begin());
  // Reverses the first field of four bytes and the next two of two bytes. Bytes 00 01 02 ... 0f
  // become "03020100-0504-0706-0809-0a0b0c0d0e0f".
  std::swap(guid[0], guid[3]);
  std::swap(guid[1], guid[2]);
  std::swap(guid[4], guid[5]);
  std::swap(guid[6], guid[7]);
  const std::string h = hex(guid);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20);
}

nlohmann::json native_contexts() {
  utsname names{};
  uname(&names);
  nlohmann::json os = {{"name", "Linux"}, {"kernel_version", names.release}};
  if (auto distro = os_release_value("NAME"); !distro.empty()) os["distribution_name"] = distro;
  if (auto version = os_release_value("VERSION_ID"); !version.empty()) {
    os["version"] = version;
    os["distribution_version"] = version;
  }
  nlohmann::json device = {{"arch", names.machine},
                           {"processor_count", std::thread::hardware_concurrency()}};
  if (auto memory = total_memory_bytes()) device["memory_size"] = memory;
  if (auto model = cpu_model(); !model.empty()) device["cpu_description"] = model;
  nlohmann::json runtime = {{"name", "glibc"}, {"version", gnu_get_libc_version()}};
  return {{"os", os}, {"device", device}, {"runtime", runtime}};
}

nlohmann::json loaded_images() {
  nlohmann::json images = nlohmann::json::array();
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* user) -> int {
        auto& list = *static_cast<nlohmann::json*>(user);
        // Starting from an inverted range makes an object without loadable segments fail the check
        // below and be skipped.
        uint64_t low = UINT64_MAX, high = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          low = std::min<uint64_t>(low, info->dlpi_addr + ph.p_vaddr);
          high = std::max<uint64_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
        }
        if (low >= high) return 0;
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.empty()) {  // the executable itself
          char path[4096];
          // readlink adds no terminator, so the name is built from the returned length.
          const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
          if (n > 0) name.assign(path, static_cast<size_t>(n));
        }
        nlohmann::json image = {{"type", "elf"},
                                {"code_file", name},
                                {"image_addr", address_hex(low)},
                                {"image_size", high - low}};
        const auto build_id = build_id_of(info);
        if (!build_id.empty()) {
          image["code_id"] = hex(build_id);
          image["debug_id"] = debug_id_from_build_id(build_id);
        }
        list.push_back(std::move(image));
        // Returning 0 tells dl_iterate_phdr to go on; any other value would end the walk.
        return 0;
      },
      &images);
  return images;
}

std::vector<uintptr_t> capture_stack(int skip) {
  void* frames[128];
  const int count = backtrace(frames, 128);
  std::vector<uintptr_t> addresses;
  // The extra 1 drops this function's own frame, so a skip of 0 starts at its caller. Stacks are
  // cut at 128 frames before skipping.
  for (int i = skip + 1; i < count; ++i)
    addresses.push_back(reinterpret_cast<uintptr_t>(frames[i]));
  return addresses;
}

nlohmann::json stacktrace_json(const std::vector<uintptr_t>& addresses) {
  nlohmann::json frames = nlohmann::json::array();
  for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) {
    frames.push_back({{"instruction_addr", address_hex(*it)}});
  }
  return {{"frames", frames}};
}

}  // namespace stowmark::crash
