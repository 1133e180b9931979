#include "tests/support/deliberate_crash.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "crash/crash_capture.h"

namespace stowmark::test_support {
namespace {

// The address is read through a volatile so the compiler cannot see the null write and
// drop it as undefined behaviour. Kept out of line: crash tests look for it in backtraces.
[[gnu::noinline]] void test_crash_segv() {
  volatile uintptr_t address = 0;
  *reinterpret_cast<volatile int*>(address) = 42;
}

void crash_if_asked() {
  const char* how = std::getenv("STOWMARK_TEST_CRASH");
  if (!how) return;
  const std::string kind = how;
  if (kind == "segv") test_crash_segv();
  if (kind == "abort") std::abort();
  if (kind == "throw") {
    std::thread([] { throw std::runtime_error("deliberate failure in a worker thread"); }).join();
  }
}

}  // namespace

void install_deliberate_crash_hook() { crash::set_after_capture_hook(crash_if_asked); }

}  // namespace stowmark::test_support
