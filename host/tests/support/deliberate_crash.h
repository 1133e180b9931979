// Deliberate crashes for tests of crash reporting. Installed as the crash capture's
// after-start hook (crash/crash_capture.h), they make the process fail the way
// STOWMARK_TEST_CRASH asks: "segv" (a null write), "abort", or "throw" (an exception that
// escapes a worker thread). Only test programs link this; the application never obeys it.
#pragma once

namespace stowmark::test_support {

void install_deliberate_crash_hook();

}  // namespace stowmark::test_support
