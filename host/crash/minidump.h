// Minidumps of a crashed process, in the standard stream format that debuggers and the
// report server read: system info, the thread list with registers and stacks, the module
// list with build ids, the exception record, the stack memory and the Linux maps/status.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crash/crash_protocol.h"

namespace stowmark::crash {

inline constexpr size_t kAmd64ContextSize = 1232;

struct ThreadSnapshot {
  uint32_t tid = 0;
  std::array<uint8_t, kAmd64ContextSize> context{};  // the AMD64 CONTEXT record
  uint64_t stack_start = 0;
  std::string stack;  // memory from stack_start upwards
  uint64_t tls_base = 0;
};

struct ModuleSnapshot {
  std::string path;
  uint64_t base = 0;
  uint64_t size = 0;
  std::vector<uint8_t> build_id;
};

struct ProcessSnapshot {
  uint32_t pid = 0;
  uint32_t crashing_tid = 0;
  uint32_t signo = 0;
  uint32_t code = 0;
  uint64_t fault_address = 0;
  std::vector<ThreadSnapshot> threads;  // the crashing thread first
  std::vector<ModuleSnapshot> modules;  // the executable first
  std::string maps;                     // /proc/<pid>/maps
  std::string status;                   // /proc/<pid>/status
  std::string cpuinfo;                  // /proc/cpuinfo
};

// Stops every thread of pid (which must let us trace it), reads registers, stacks and the
// module list, and lets the threads go again. The crashing thread's registers come from the
// signal context in the request, since the thread itself now sits in the signal handler.
std::optional<ProcessSnapshot> snapshot_process(pid_t pid, const CrashRequest& crash,
                                                std::string* error);

std::string serialize_minidump(const ProcessSnapshot& snapshot);

// The GNU build id of an ELF file on disk, empty when it has none.
std::vector<uint8_t> read_elf_build_id(const std::string& path);

}  // namespace stowmark::crash
