/*
 * Lays a process snapshot out as one minidump image in memory. The image grows by appending, and
 * lists refer to other records by size and file offset, so names, contexts and stacks are written
 * before the lists that point at them. The stream directory has to sit near the front but is known
 * last: its room is reserved at the start, the streams are collected while they are written, and
 * the entries are patched in at the end. Besides the snapshot, the kernel version and CPU identity
 * are read from the running machine, so the dump has to be written on the machine that crashed.
 */
#include <sys/utsname.h>

#include <cstring>
#include <ctime>
#include <thread>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "crash/minidump.h"
#include "io/little_endian.h"

namespace stowmark::crash {
namespace {

// Stream types of the format.
constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kLinuxCpuInfoStream = 0x47670003;
constexpr uint32_t kLinuxProcStatusStream = 0x47670004;
constexpr uint32_t kLinuxMapsStream = 0x47670009;

constexpr uint32_t kSignature = 0x504d444d;  // "MDMP"
constexpr uint32_t kVersion = 0xa793;
constexpr uint16_t kArchitectureAmd64 = 9;
constexpr uint32_t kPlatformLinux = 0x8201;
constexpr uint32_t kCodeViewElfSignature = 0x4270454c;  // build id follows

// A reference to bytes in the image: their count and their offset from its start. The default of
// zeros stands for an absent record.
struct Location {
  uint32_t size = 0;
  uint32_t rva = 0;
};

// Little-endian file image with room to patch fixed-size records written earlier.
class Image {
 public:
  // References in the format are 32 bits wide, so offsets hold only while the image stays below 4
  // GiB.
  uint32_t offset() const { return static_cast<uint32_t>(bytes_.size()); }
  void align(size_t to = 8) {
    while (bytes_.size() % to) bytes_.push_back('\0');
  }
  template <typename T>
  void put(T value) {
    io::append_le(bytes_, value);
  }
  void put_bytes(const void* data, size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  void zeros(size_t count) { bytes_.append(count, '\0'); }
  template <typename T>
  void patch(uint32_t at, T value) {
    // Overwrites bytes in place and never grows the image, so the range must have been written or
    // reserved before.
    io::store_le(bytes_.data() + at, value);
  }
  Location blob(const std::string& data) {
    // Padding has to come before the offset is taken, or the returned location would point at the
    // padding.
    align();
    Location where{static_cast<uint32_t>(data.size()), offset()};
    bytes_ += data;
    return where;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// The lead byte picks the sequence length. A byte that starts no sequence, or one whose sequence
// is cut off by the end of the text, becomes U+FFFD and uses up one byte, so the loop always
// advances. Continuation bytes are masked without being checked.
std::u16string utf16_from_utf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t code = 0xfffd;
    size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c >> 5) == 6 && i + 1 < text.size()) {
      code = ((c & 0x1f) << 6) | (text[i + 1] & 0x3f);
      length = 2;
    } else if ((c >> 4) == 14 && i + 2 < text.size()) {
      code = ((c & 0x0f) << 12) | ((text[i + 1] & 0x3f) << 6) | (text[i + 2] & 0x3f);
      length = 3;
    } else if ((c >> 3) == 30 && i + 3 < text.size()) {
      code = ((c & 0x07) << 18) | ((text[i + 1] & 0x3f) << 12) | ((text[i + 2] & 0x3f) << 6) |
             (text[i + 3] & 0x3f);
      length = 4;
    }
    i += length;
    // Code points above 0xffff need a surrogate pair: U+1F600 leaves 0xf600, whose upper bits 0x3d
    // give 0xd83d and whose lower ten bits 0x200 give 0xde00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

// A length-prefixed UTF-16 string, as names and the OS version are stored.
uint32_t put_string(Image& image, const std::string& text) {
  image.align(4);
  const uint32_t rva = image.offset();
  const auto wide = utf16_from_utf8(text);
  // The prefix counts bytes without the terminator: "ab" stores 4, followed by 6 bytes.
  image.put<uint32_t>(static_cast<uint32_t>(wide.size() * 2));
  for (char16_t c : wide) image.put<uint16_t>(c);
  image.put<uint16_t>(0);
  return rva;
}

void put_location(Image& image, Location where) {
  image.put<uint32_t>(where.size);
  image.put<uint32_t>(where.rva);
}

Location write_system_info(Image& image, const ProcessSnapshot& snapshot) {
  utsname names{};
  uname(&names);
  unsigned major = 0, minor = 0, build = 0;
  // Reads the leading numbers and ignores any suffix: "6.1.0-13-amd64" gives 6, 1 and 0. Parts
  // that do not match stay 0.
  std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
  // The string goes in before the record's offset is taken, because the record itself must be
  // contiguous.
  const uint32_t csd = put_string(
      image, std::string("Linux ") + names.release + " " + names.version + " " + names.machine);
  uint32_t vendor[3] = {0, 0, 0}, version = 0, features = 0;
#if defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    // CPUID leaf 0 spells the vendor name in the order ebx, edx, ecx, not in register order.
    vendor[0] = ebx;
    vendor[1] = edx;
    vendor[2] = ecx;
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    version = eax;
    features = edx;
  }
#endif
  (void)snapshot;
  image.align();
  const uint32_t rva = image.offset();
  // The extended fields are folded into the base ones. For version 0x000906ea the family is 6 + 0
  // = 6, the model 0x0e | 0x90 = 0x9e and the stepping 0xa, so the revision below becomes 0x9e0a.
  const uint32_t family = ((version >> 8) & 0xf) + ((version >> 20) & 0xff);
  const uint32_t model = ((version >> 4) & 0xf) | ((version >> 12) & 0xf0);
  image.put<uint16_t>(kArchitectureAmd64);
  image.put<uint16_t>(static_cast<uint16_t>(family));
  image.put<uint16_t>(static_cast<uint16_t>((model << 8) | (version & 0xf)));
  // The field is one byte, so larger processor counts are stored as 255.
  image.put<uint8_t>(static_cast<uint8_t>(std::min(255u, std::thread::hardware_concurrency())));
  image.put<uint8_t>(0);  // product type
  image.put<uint32_t>(major);
  image.put<uint32_t>(minor);
  image.put<uint32_t>(build);
  image.put<uint32_t>(kPlatformLinux);
  image.put<uint32_t>(csd);
  image.put<uint16_t>(0);  // suite mask
  image.put<uint16_t>(0);
  for (uint32_t part : vendor) image.put<uint32_t>(part);
  image.put<uint32_t>(version);
  image.put<uint32_t>(features);
  image.put<uint32_t>(0);  // extended features
  return {image.offset() - rva, rva};
}

// Where one thread's blobs landed. Entries share their index with snapshot.threads, which the list
// loops below rely on.
struct WrittenThread {
  Location context;
  Location stack;
};

}  // namespace

std::string serialize_minidump(const ProcessSnapshot& snapshot) {
  Image image;
  std::vector<std::pair<uint32_t, Location>> streams;

  // Header and directory first; the directory is patched once every stream is placed.
  constexpr uint32_t kStreamCount = 8;
  image.put<uint32_t>(kSignature);
  image.put<uint32_t>(kVersion);
  image.put<uint32_t>(kStreamCount);
  // Six 32-bit fields and one 64-bit field make the header 24 + 8 = 32 bytes.
  image.put<uint32_t>(32);  // directory right after the header
  image.put<uint32_t>(0);   // checksum
  image.put<uint32_t>(static_cast<uint32_t>(std::time(nullptr)));
  image.put<uint64_t>(0);  // flags
  const uint32_t directory = image.offset();
  // An entry is 12 bytes: type, size and offset. The number of streams added below must equal
  // kStreamCount: one more would make the patch loop overwrite the first stream, one fewer would
  // leave a zero entry.
  image.zeros(kStreamCount * 12);

  streams.emplace_back(kSystemInfoStream, write_system_info(image, snapshot));

  // Thread contexts and stacks, then the lists that point at them.
  std::vector<WrittenThread> written;
  for (const auto& thread : snapshot.threads) {
    WrittenThread w;
    w.context = image.blob(
        std::string(reinterpret_cast<const char*>(thread.context.data()), thread.context.size()));
    w.stack = image.blob(thread.stack);
    written.push_back(w);
  }
  image.align();
  // The list's own offset is taken after the blobs. It holds a count and 48 bytes per thread, so
  // two threads give a stream of 4 + 96 = 100 bytes.
  uint32_t rva = image.offset();
  image.put<uint32_t>(static_cast<uint32_t>(snapshot.threads.size()));
  for (size_t i = 0; i < snapshot.threads.size(); ++i) {
    const auto& thread = snapshot.threads[i];
    image.put<uint32_t>(thread.tid);
    image.put<uint32_t>(0);  // suspend count
    image.put<uint32_t>(0);  // priority class
    image.put<uint32_t>(0);  // priority
    image.put<uint64_t>(thread.tls_base);
    image.put<uint64_t>(thread.stack_start);
    put_location(image, written[i].stack);
    put_location(image, written[i].context);
  }
  streams.emplace_back(kThreadListStream, Location{image.offset() - rva, rva});

  rva = image.offset();
  image.put<uint32_t>(static_cast<uint32_t>(snapshot.threads.size()));
  for (size_t i = 0; i < snapshot.threads.size(); ++i) {
    image.put<uint64_t>(snapshot.threads[i].stack_start);
    // Points at the same stack bytes as the thread list, so the stacks are stored once.
    put_location(image, written[i].stack);
  }
  streams.emplace_back(kMemoryListStream, Location{image.offset() - rva, rva});

  // Modules: names and build-id records first.
  std::vector<std::pair<uint32_t, Location>> module_refs;
  // Names and build-id records vary in length, so they cannot sit between the fixed 108-byte
  // entries of the module list.
  for (const auto& module : snapshot.modules) {
    const uint32_t name = put_string(image, module.path);
    image.align(4);
    // The size covers the signature and the id: 24 for a 20-byte build id, 4 when there is none.
    Location cv{static_cast<uint32_t>(4 + module.build_id.size()), image.offset()};
    image.put<uint32_t>(kCodeViewElfSignature);
    image.put_bytes(module.build_id.data(), module.build_id.size());
    module_refs.emplace_back(name, cv);
  }
  image.align();
  rva = image.offset();
  image.put<uint32_t>(static_cast<uint32_t>(snapshot.modules.size()));
  for (size_t i = 0; i < snapshot.modules.size(); ++i) {
    const auto& module = snapshot.modules[i];
    image.put<uint64_t>(module.base);
    image.put<uint32_t>(static_cast<uint32_t>(module.size));
    image.put<uint32_t>(0);  // checksum
    image.put<uint32_t>(0);  // time stamp
    image.put<uint32_t>(module_refs[i].first);
    image.zeros(13 * 4);  // version info
    put_location(image, module_refs[i].second);
    put_location(image, {});  // misc record
    image.put<uint64_t>(0);
    image.put<uint64_t>(0);
  }
  streams.emplace_back(kModuleListStream, Location{image.offset() - rva, rva});

  image.align();
  rva = image.offset();
  image.put<uint32_t>(snapshot.crashing_tid);
  image.put<uint32_t>(0);  // alignment
  image.put<uint32_t>(snapshot.signo);
  image.put<uint32_t>(snapshot.code);
  image.put<uint64_t>(0);  // nested record
  image.put<uint64_t>(snapshot.fault_address);
  image.put<uint32_t>(0);  // parameter count
  image.put<uint32_t>(0);
  // The parameter slots belong to the fixed-size record even with a count of 0; the context
  // location must come after them.
  image.zeros(15 * 8);
  // Reuses the context blob of the crashing thread. If that thread is not in the snapshot, the
  // location stays zero.
  Location crashing_context;
  for (size_t i = 0; i < snapshot.threads.size(); ++i) {
    if (snapshot.threads[i].tid == snapshot.crashing_tid) crashing_context = written[i].context;
  }
  put_location(image, crashing_context);
  streams.emplace_back(kExceptionStream, Location{image.offset() - rva, rva});

  streams.emplace_back(kLinuxMapsStream, image.blob(snapshot.maps));
  streams.emplace_back(kLinuxProcStatusStream, image.blob(snapshot.status));
  streams.emplace_back(kLinuxCpuInfoStream, image.blob(snapshot.cpuinfo));

  // Entry i starts at directory + 12 * i, so the second stream's type goes to 44, its size to 48
  // and its offset to 52.
  for (size_t i = 0; i < streams.size(); ++i) {
    image.patch<uint32_t>(directory + static_cast<uint32_t>(i * 12), streams[i].first);
    image.patch<uint32_t>(directory + static_cast<uint32_t>(i * 12 + 4), streams[i].second.size);
    image.patch<uint32_t>(directory + static_cast<uint32_t>(i * 12 + 8), streams[i].second.rva);
  }
  return image.take();
}

}  // namespace stowmark::crash
