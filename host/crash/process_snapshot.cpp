// Reading a stopped process for its minidump: threads through ptrace, memory through
// process_vm_readv (or /proc/<pid>/mem), modules from /proc/<pid>/maps.
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "crash/minidump.h"

namespace stowmark::crash {
namespace {

// The x86-64 System V ABI lets a function use 128 bytes below the stack pointer without moving it,
// so live data may sit there.
constexpr uint64_t kRedZone = 128;
// Limit per thread, which keeps a process with many or deep stacks from producing a huge dump.
constexpr uint64_t kMaxStackBytes = 256 * 1024;

// The AMD64 CONTEXT record: flags for control, integer, segment and floating-point state.
constexpr uint32_t kContextAmd64All = 0x0010000f;

// One line of the maps file, covering addresses from start up to but not including end. The path
// is empty for anonymous memory.
struct Mapping {
  uint64_t start = 0, end = 0, offset = 0, inode = 0;
  std::string perms, path;
};

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// size of 0. A file that cannot be opened gives an empty string.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<Mapping> parse_maps(const std::string& text) {
  std::vector<Mapping> mappings;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    Mapping m;
    char perms[8] = {};
    unsigned long long start = 0, end = 0, offset = 0, inode = 0;
    int path_at = 0;
    // Five stored values are required; the device is skipped by %*s and %n is not counted. %n
    // records where the path begins, so a path with spaces is kept whole. "1000-3000 r-xp 0 08:01
    // 42 /lib/x.so" gives start 0x1000, end 0x3000, inode 42 and that path.
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %llu %n", &start, &end, perms, &offset,
                    &inode, &path_at) < 5) {
      continue;
    }
    m.start = start;
    m.end = end;
    m.offset = offset;
    m.inode = inode;
    m.perms = perms;
    if (path_at > 0 && static_cast<size_t>(path_at) <= line.size()) m.path = line.substr(path_at);
    mappings.push_back(std::move(m));
  }
  return mappings;
}

bool is_elf_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  // A file that cannot be opened or is shorter than four bytes fails the read and counts as no ELF
  // file.
  return in.read(magic, 4) && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
}

// One module per mapped ELF file: from its offset-0 mapping to the end of the last
// following mapping of the same file; only files with executable code.
std::vector<ModuleSnapshot> modules_from_maps(const std::vector<Mapping>& mappings,
                                              const std::string& executable) {
  std::vector<ModuleSnapshot> modules;
  for (size_t i = 0; i < mappings.size(); ++i) {
    const auto& first = mappings[i];
    // Skips anonymous memory, pseudo entries such as [stack], and the later mappings of a file,
    // whose offsets are not 0.
    if (first.offset != 0 || first.inode == 0 || first.path.empty() || first.path[0] != '/')
      continue;
    uint64_t end = first.end;
    bool executable_code = first.perms.find('x') != std::string::npos;
    // Extends the module over directly following entries of the same path and inode. Mappings
    // 0x1000-0x2000 and 0x2000-0x5000 give base 0x1000 and size 0x4000; an entry of another file
    // or an anonymous one ends the run.
    for (size_t j = i + 1;
         j < mappings.size() && mappings[j].path == first.path && mappings[j].inode == first.inode;
         ++j) {
      end = mappings[j].end;
      executable_code |= mappings[j].perms.find('x') != std::string::npos;
    }
    if (!executable_code || !is_elf_file(first.path)) continue;
    modules.push_back({first.path, first.start, end - first.start, read_elf_build_id(first.path)});
  }
  // Puts the executable first, as ModuleSnapshot lists promise, and keeps the other modules in
  // address order. With an empty executable name nothing moves.
  std::stable_partition(modules.begin(), modules.end(),
                        [&](const ModuleSnapshot& m) { return m.path == executable; });
  return modules;
}

// May return fewer bytes than asked for, or none, so callers have to go by the size of the result.
// The second way through /proc is tried only when the first yields nothing, not after a partial
// read.
std::string read_memory(pid_t pid, uint64_t address, size_t size) {
  std::string data(size, '\0');
  iovec local{data.data(), size};
  iovec remote{reinterpret_cast<void*>(address), size};
  ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
  if (got <= 0) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      got = ::pread(fd, data.data(), size, static_cast<off_t>(address));
      ::close(fd);
    }
  }
  data.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return data;
}

template <typename T>
void store(std::array<uint8_t, kAmd64ContextSize>& context, size_t at, T value) {
  // Copies bytes instead of writing through a cast pointer, so the offset needs no alignment. The
  // caller keeps at plus the value's size within the record.
  std::memcpy(context.data() + at, &value, sizeof value);
}

// Common form of both register sources. from_ptrace fills it by position, so a change in the order
// of the fields has to be made there too.
struct Registers {
  uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15, rip;
  uint64_t eflags;
  uint16_t cs, ds, es, fs, gs, ss;
  uint64_t fs_base;
};

// Places the registers at the fixed offsets of the record and leaves everything not stored here
// zero, including the floating-point area when fxsave is null.
std::array<uint8_t, kAmd64ContextSize> amd64_context(const Registers& r, const void* fxsave,
                                                     uint32_t mxcsr) {
  std::array<uint8_t, kAmd64ContextSize> c{};
  store<uint32_t>(c, 48, kContextAmd64All);
  store<uint32_t>(c, 52, mxcsr);
  store<uint16_t>(c, 56, r.cs);
  store<uint16_t>(c, 58, r.ds);
  store<uint16_t>(c, 60, r.es);
  store<uint16_t>(c, 62, r.fs);
  store<uint16_t>(c, 64, r.gs);
  store<uint16_t>(c, 66, r.ss);
  store<uint32_t>(c, 68, static_cast<uint32_t>(r.eflags));
  const uint64_t integer[] = {r.rax, r.rcx, r.rdx, r.rbx, r.rsp, r.rbp, r.rsi, r.rdi, r.r8,
                              r.r9,  r.r10, r.r11, r.r12, r.r13, r.r14, r.r15, r.rip};
  // The array follows the record's register order. rax lands at 120, rsp (index 4) at 152 and rip
  // (index 16) at 248, ending at 256, where the floating-point area begins.
  for (size_t i = 0; i < std::size(integer); ++i) store<uint64_t>(c, 120 + i * 8, integer[i]);
  if (fxsave) std::memcpy(c.data() + 256, fxsave, 512);  // the FXSAVE image is the same layout
  return c;
}

#if defined(__x86_64__)
Registers from_ptrace(const user_regs_struct& u) {
  return {u.rax,
          u.rcx,
          u.rdx,
          u.rbx,
          u.rsp,
          u.rbp,
          u.rsi,
          u.rdi,
          u.r8,
          u.r9,
          u.r10,
          u.r11,
          u.r12,
          u.r13,
          u.r14,
          u.r15,
          u.rip,
          u.eflags,
          static_cast<uint16_t>(u.cs),
          static_cast<uint16_t>(u.ds),
          static_cast<uint16_t>(u.es),
          static_cast<uint16_t>(u.fs),
          static_cast<uint16_t>(u.gs),
          static_cast<uint16_t>(u.ss),
          u.fs_base};
}

// Gives the registers as they were when the signal arrived. The context has no FS base, so the
// caller passes it in; ds and es stay 0.
Registers from_signal_context(const ucontext_t& uc, uint64_t fs_base) {
  const auto& g = uc.uc_mcontext.gregs;
  // One 64-bit slot packs several selectors, 16 bits each: 0x33 in the lowest bits is cs, the next
  // 16 bits are gs and the 16 after those fs.
  const auto csgsfs = static_cast<uint64_t>(g[REG_CSGSFS]);
  Registers r{};
  r.rax = g[REG_RAX], r.rcx = g[REG_RCX], r.rdx = g[REG_RDX], r.rbx = g[REG_RBX];
  r.rsp = g[REG_RSP], r.rbp = g[REG_RBP], r.rsi = g[REG_RSI], r.rdi = g[REG_RDI];
  r.r8 = g[REG_R8], r.r9 = g[REG_R9], r.r10 = g[REG_R10], r.r11 = g[REG_R11];
  r.r12 = g[REG_R12], r.r13 = g[REG_R13], r.r14 = g[REG_R14], r.r15 = g[REG_R15];
  r.rip = g[REG_RIP];
  r.eflags = g[REG_EFL];
  r.cs = static_cast<uint16_t>(csgsfs & 0xffff);
  r.gs = static_cast<uint16_t>((csgsfs >> 16) & 0xffff);
  r.fs = static_cast<uint16_t>((csgsfs >> 32) & 0xffff);
  r.ss = 0x2b;  // the user data segment; the signal frame does not keep it
  r.fs_base = fs_base;
  return r;
}
#endif

// Stops one thread without sending it a signal it would see; false when it is gone.
bool seize(pid_t tid) {
  if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) return false;
  // PTRACE_SEIZE attaches without stopping the thread, so the stop has to be requested separately.
  if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
    ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    return false;
  }
  int status = 0;
  // The interrupt takes effect later; registers can be read only once the stop is reported. __WALL
  // also covers threads made by clone, which a plain wait would not report.
  if (waitpid(tid, &status, __WALL) != tid) return false;
  return WIFSTOPPED(status);
}

std::vector<pid_t> threads_of(pid_t pid) {
  std::vector<pid_t> tids;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      // Thread folders are named by number; this passes over "." and "..".
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
        tids.push_back(std::atoi(entry->d_name));
    }
    closedir(dir);
  }
  return tids;
}

}  // namespace

// Looks through the note segments listed in the program headers, so it also works for files whose
// section headers were stripped. Anything unreadable, not 64-bit ELF or without the note gives an
// empty id.
std::vector<uint8_t> read_elf_build_id(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return {};
  // The entry size must match because the table is read straight into Elf64_Phdr. The limit on
  // entries bounds the work a damaged header can cause.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > 256) {
    return {};
  }
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr ph{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof ph));
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return {};
    // The size limit of 1 MiB is checked before the buffer is allocated, since p_filesz comes
    // straight from the file.
    if (ph.p_type != PT_NOTE || ph.p_filesz > (1 << 20)) continue;
    std::string notes(ph.p_filesz, '\0');
    in.seekg(static_cast<std::streamoff>(ph.p_offset));
    if (!in.read(notes.data(), static_cast<std::streamsize>(notes.size()))) continue;
    size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
      Elf64_Nhdr note{};
      std::memcpy(&note, notes.data() + at, sizeof note);
      const size_t name_at = at + sizeof note;
      // Steps over the padded name and descriptor. A note at 0 with a 12-byte header, a 4-byte
      // name and a 20-byte id has its id at 16 and the next note at 36.
      const size_t desc_at = name_at + ((note.n_namesz + 3) & ~3u);
      const size_t next = desc_at + ((note.n_descsz + 3) & ~3u);
      if (next > notes.size()) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
          std::memcmp(notes.data() + name_at, "GNU", 4) == 0) {
        return {notes.begin() + desc_at, notes.begin() + desc_at + note.n_descsz};
      }
      at = next;
    }
  }
  return {};
}

std::optional<ProcessSnapshot> snapshot_process(pid_t pid, const CrashRequest& crash,
                                                std::string* error) {
#if !defined(__x86_64__)
  (void)pid;
  (void)crash;
  if (error) *error = "minidumps are written for x86-64 processes only";
  return std::nullopt;
#else
  const std::string proc = "/proc/" + std::to_string(pid);
  ProcessSnapshot snapshot;
  snapshot.pid = static_cast<uint32_t>(pid);
  snapshot.crashing_tid = static_cast<uint32_t>(crash.tid);
  snapshot.signo = static_cast<uint32_t>(crash.signo);
  snapshot.code = static_cast<uint32_t>(crash.code);
  snapshot.fault_address = crash.fault_address;

  std::vector<pid_t> stopped;
  for (pid_t tid : threads_of(pid)) {
    // Threads that ended since the listing, or cannot be stopped, are left out. Whatever enters
    // this list must be detached on each way out.
    if (seize(tid)) stopped.push_back(tid);
  }
  // Without the crashed thread the dump would miss its main content, so the others are released
  // and the snapshot fails.
  if (std::find(stopped.begin(), stopped.end(), crash.tid) == stopped.end()) {
    for (pid_t tid : stopped) ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    if (error) *error = "cannot stop the crashed thread: " + std::string(std::strerror(errno));
    return std::nullopt;
  }

  // Read after the threads have stopped, so the mappings agree with the stack pointers looked up
  // in them below.
  snapshot.maps = read_text(proc + "/maps");
  snapshot.status = read_text(proc + "/status");
  snapshot.cpuinfo = read_text("/proc/cpuinfo");
  const auto mappings = parse_maps(snapshot.maps);
  char exe[4096] = {};
  const ssize_t exe_length = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
  snapshot.modules =
      modules_from_maps(mappings, exe_length > 0 ? std::string(exe, exe_length) : "");

  for (pid_t tid : stopped) {
    ThreadSnapshot thread;
    thread.tid = static_cast<uint32_t>(tid);
    user_regs_struct regs{};
    user_fpregs_struct fp{};
    const bool have_regs = ptrace(PTRACE_GETREGS, tid, nullptr, &regs) == 0;
    const bool have_fp = ptrace(PTRACE_GETFPREGS, tid, nullptr, &fp) == 0;
    Registers r{};
    if (tid == crash.tid) {
      // Registers read through ptrace would show the signal handler; just the FS base is taken
      // from there, or 0 when the read failed.
      r = from_signal_context(crash.context, have_regs ? regs.fs_base : 0);
      thread.context = amd64_context(r, crash.has_fpstate ? &crash.fpstate : nullptr,
                                     crash.has_fpstate ? crash.fpstate.mxcsr : 0);
    } else {
      // A thread without registers is left out of the snapshot but stays in the stopped list, so
      // it is still detached below.
      if (!have_regs) continue;
      r = from_ptrace(regs);
      thread.context = amd64_context(r, have_fp ? &fp : nullptr, have_fp ? fp.mxcsr : 0);
    }
    thread.tls_base = r.fs_base;
    // The stack from just below the stack pointer up to the end of its mapping.
    const uint64_t low = r.rsp > kRedZone ? (r.rsp - kRedZone) & ~uint64_t{15} : 0;
    for (const auto& m : mappings) {
      // Finds the mapping that holds the stack pointer. If none does, as after a wild rsp, the
      // thread is kept with an empty stack.
      if (r.rsp < m.start || r.rsp >= m.end) continue;
      // For rsp 0x7008 low is 0x6f80; a mapping that begins at 0x7000 raises the start to 0x7000,
      // so the read does not begin in unmapped memory.
      const uint64_t start = std::max(low, m.start);
      // Cuts at the far end, so a deep stack keeps its innermost frames, nearest the stack
      // pointer.
      const uint64_t end = std::min(m.end, start + kMaxStackBytes);
      thread.stack_start = start;
      thread.stack = read_memory(pid, start, end - start);
      break;
    }
    snapshot.threads.push_back(std::move(thread));
  }
  // Moves the crashing thread to the front, as ProcessSnapshot promises, with the others in
  // listing order.
  std::stable_partition(snapshot.threads.begin(), snapshot.threads.end(),
                        [&](const ThreadSnapshot& t) { return t.tid == snapshot.crashing_tid; });
  // Has to come after the last memory read, since the threads run on from here and change their
  // stacks.
  for (pid_t tid : stopped) ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
  return snapshot;
#endif
}

}  // namespace stowmark::crash
