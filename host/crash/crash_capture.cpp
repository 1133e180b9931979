#include "crash/crash_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crash/crash_protocol.h"
#include "crash/reporting.h"

extern char** environ;

namespace stowmark::crash {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kCompanionStartMs = 5000;
constexpr int kDumpWaitMs = 20000;

// Everything the handler touches is prepared here beforehand: it must not allocate.
int g_socket = -1;
CrashRequest g_request;
struct sigaction g_previous[NSIG];
std::atomic<int> g_handling{0};
alignas(16) char g_alternate_stack[64 * 1024];

void on_fatal_signal(int signo, siginfo_t* info, void* raw_context) {
  if (g_handling.exchange(1) != 0) {
    // Another thread is already having the process dumped; it ends the process.
    for (;;) pause();
  }
  const auto* context = static_cast<const ucontext_t*>(raw_context);
  g_request.tid = static_cast<int32_t>(syscall(SYS_gettid));
  g_request.signo = signo;
  g_request.code = info ? info->si_code : 0;
  g_request.fault_address = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
  if (context) {
    __builtin_memcpy(&g_request.context, context, sizeof(ucontext_t));
#if defined(__x86_64__)
    if (context->uc_mcontext.fpregs) {
      __builtin_memcpy(&g_request.fpstate, context->uc_mcontext.fpregs, sizeof(_libc_fpstate));
      g_request.has_fpstate = 1;
    }
#endif
  }
  if (send(g_socket, &g_request, sizeof g_request, MSG_NOSIGNAL) == sizeof g_request) {
    pollfd waiting{g_socket, POLLIN, 0};
    if (poll(&waiting, 1, kDumpWaitMs) > 0) {
      char answer = 0;
      (void)recv(g_socket, &answer, 1, 0);
    }
  }
  // Let the previous disposition (normally the default: end with a core) take over.
  sigaction(signo, &g_previous[signo], nullptr);
  if (!info || info->si_code <= 0 || signo == SIGABRT) {
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signo);  // delivered on return
  }
  // A fault re-runs the faulting instruction on return and now ends the process.
}

bool wait_for_ready(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  if (poll(&waiting, 1, kCompanionStartMs) <= 0) return false;
  char answer = 0;
  return recv(fd, &answer, 1, 0) == 1 && answer == kCompanionReady;
}

// Starts the companion with its end of the pair as descriptor 3; -1 on failure.
pid_t spawn_companion(const char* exe, int child_end) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_end, kCompanionSocketFd);
  char* argv[] = {const_cast<char*>(exe), const_cast<char*>(kCompanionFlag), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::atomic<AfterCaptureHook> g_after_capture{nullptr};

}  // namespace

void set_after_capture_hook(AfterCaptureHook hook) { g_after_capture = hook; }

bool start_crash_dump_capture(const char* self_exe) {
  const bool started = [&] {
    auto client = current_client();
    if (!client || !client->enabled() || g_socket >= 0) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    // dup2 onto itself would keep close-on-exec, so keep the child's end off descriptor 3.
    if (pair[1] == kCompanionSocketFd) {
      const int moved = fcntl(pair[1], F_DUPFD_CLOEXEC, kCompanionSocketFd + 1);
      close(pair[1]);
      pair[1] = moved;
    }
    const pid_t child = spawn_companion(self_exe ? self_exe : "/proc/self/exe", pair[1]);
    close(pair[1]);
    if (child < 0) {
      close(pair[0]);
      return false;
    }
    // Only the companion may trace this process (where the kernel restricts tracing).
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
    if (!wait_for_ready(pair[0])) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      close(pair[0]);
      return false;
    }
    g_socket = pair[0];
    if (auto session = client->session_identity()) {
      std::strncpy(g_request.session_id, session->first.c_str(), sizeof g_request.session_id - 1);
      g_request.session_started = session->second;
    }
    stack_t alternate{};
    alternate.ss_sp = g_alternate_stack;
    alternate.ss_size = sizeof g_alternate_stack;
    sigaltstack(&alternate, nullptr);  // a stack overflow on this thread still gets a dump
    for (int signo : kFatalSignals) {
      struct sigaction action {};
      action.sa_sigaction = on_fatal_signal;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      sigaction(signo, &action, &g_previous[signo]);
    }
    return true;
  }();
  if (const AfterCaptureHook hook = g_after_capture.load()) hook();
  return started;
}

bool is_crash_companion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::strcmp(argv[i], kCompanionFlag) == 0) return true;
  }
  return false;
}

}  // namespace stowmark::crash
