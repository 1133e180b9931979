// What the main process and its crash-dump companion exchange over their private socket
// pair. The request is one fixed-size datagram so the signal handler can send it without
// allocating.
#pragma once

#include <sys/ucontext.h>

#include <cstdint>

namespace stowmark::crash {

inline constexpr const char* kCompanionFlag = "--crash-reporter-server";
// The companion's end of the socket pair is always this descriptor in the companion.
inline constexpr int kCompanionSocketFd = 3;

inline constexpr char kCompanionReady = 'R';
inline constexpr char kDumpWritten = 'D';
inline constexpr uint32_t kCrashRequestMagic = 0x53544d43;

struct CrashRequest {
  uint32_t magic = kCrashRequestMagic;
  uint32_t size = sizeof(CrashRequest);
  int32_t tid = 0;  // the crashing thread
  int32_t signo = 0;
  int32_t code = 0;  // si_code
  int32_t has_fpstate = 0;
  uint64_t fault_address = 0;
  ucontext_t context{};  // registers at the fault, not inside the handler
#if defined(__x86_64__)
  _libc_fpstate fpstate{};
#endif
  // The run's release-health session, so the companion can mark it crashed.
  char session_id[40] = {};
  int64_t session_started = 0;
};

}  // namespace stowmark::crash
