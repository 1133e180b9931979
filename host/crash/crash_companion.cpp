// The crash-dump companion: a separate process, so a dump can be written and sent even when
// the main process is beyond saving. It serves only the parent that started it.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/build_config.h"
#include "crash/client.h"
#include "crash/crash_capture.h"
#include "crash/crash_protocol.h"
#include "crash/minidump.h"

namespace stowmark::crash {
namespace {

constexpr auto kFinalFlush = std::chrono::seconds(10);

std::string signal_name(int signo) {
  switch (signo) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
  }
  // Other signals keep their number, so 7 would read "signal 7" where no case matches it.
  return "signal " + std::to_string(signo);
}

// Describes the crash for capture_event, which fills in the rest. A fault address of 0x10 with
// SIGSEGV gives "Fatal signal SIGSEGV at 0x10". The extra braces around the exception make
// "values" an array of one object; one pair fewer would make it a plain object.
nlohmann::json crash_event(const CrashRequest& request, const std::string& dump_error) {
  char address[32];
  std::snprintf(address, sizeof address, "0x%llx",
                static_cast<unsigned long long>(request.fault_address));
  nlohmann::json event = {
      {"level", "fatal"},
      {"exception",
       {{"values",
         {{{"type", signal_name(request.signo)},
           {"value", "Fatal signal " + signal_name(request.signo) + " at " + address},
           {"mechanism", {{"type", "minidump"}, {"handled", false}, {"synthetic", true}}}}}}}}};
  if (!dump_error.empty()) event["extra"] = {{"minidump_error", dump_error}};
  return event;
}

// The peer must be the process that started us, running as the same user.
std::optional<pid_t> verified_parent(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  // For a socket pair the kernel reports the credentials of the process that created it, so the
  // inherited descriptor still names the parent. If that parent has already died, getppid()
  // differs and the check fails.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return std::nullopt;
  if (peer.pid != getppid() || peer.uid != getuid()) return std::nullopt;
  return peer.pid;
}

}  // namespace

// Returns 2 without the companion flag, 1 when setup fails, and 0 when reporting is disabled or
// the serving loop has ended.
int run_crash_companion(int argc, char** argv) {
  if (!is_crash_companion(argc, argv)) return 2;
  const int fd = kCompanionSocketFd;
  const auto parent = verified_parent(fd);
  if (!parent) return 1;
  // The dup2 at spawn cleared close-on-exec; setting it again keeps the socket out of programs
  // this process may execute.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  prctl(PR_SET_NAME, "stowmark-crash", 0, 0, 0);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  auto options = client_options(build::kSentryDsn, &error);
  if (!options) return 1;
  options->auto_session_tracking = false;  // the parent owns the run's session
  Client client(std::move(*options));
  if (!client.enabled()) return 0;

  // Sent only once the client is ready, because the parent installs its signal handlers after
  // reading this byte and gives up after 5000 ms.
  if (send(fd, &kCompanionReady, 1, MSG_NOSIGNAL) != 1) return 1;
  CrashRequest request;
  for (;;) {
    // The socket keeps message boundaries, so one recv yields one whole request or a datagram of
    // the wrong size, which is skipped below.
    const ssize_t got = recv(fd, &request, sizeof request, 0);
    if (got == 0) break;  // the parent is gone
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (static_cast<size_t>(got) != sizeof request || request.magic != kCrashRequestMagic ||
        request.size != sizeof request) {
      continue;
    }
    std::string dump_error;
    // The parent is waiting in its signal handler here, so its memory must be read before the
    // answer lets it go on.
    auto snapshot = snapshot_process(*parent, request, &dump_error);
    // A failed snapshot leaves the dump empty, but the answer is still sent so the parent need not
    // wait its full 20000 ms. The event then goes out with the error text instead of an
    // attachment.
    std::string dump = snapshot ? serialize_minidump(*snapshot) : std::string();
    (void)send(fd, &kDumpWritten, 1, MSG_NOSIGNAL);  // the parent may die now

    CaptureExtras extras;
    if (!dump.empty()) {
      extras.attachments.push_back(
          {"minidump.dmp", "event.minidump", "application/octet-stream", std::move(dump)});
    }
    client.capture_event(crash_event(request, dump_error), std::move(extras));
    // The id arrives as raw bytes, so it is terminated before being read as a string. An empty id
    // means the parent had no session to mark.
    request.session_id[sizeof request.session_id - 1] = '\0';
    if (request.session_id[0]) {
      client.send_session_update(request.session_id, request.session_started, "crashed", 1);
    }
  }
  // Captured events are only queued, so leaving without this wait could lose the crash report.
  client.flush(kFinalFlush);
  return 0;
}

}  // namespace stowmark::crash
