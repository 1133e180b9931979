// Linked only into stowmark_test_app: the application with its test hooks obeyed and the test
// update key trusted, so the end-to-end tests can crash it on purpose and update it with a
// release they signed. Installed before main runs, so the hooks see the same start-up as the
// shipped executable.
#include "base/config.h"
#include "tests/support/deliberate_crash.h"

namespace {

[[maybe_unused]] const bool kHooksInstalled = [] {
  stowmark::test_support::install_deliberate_crash_hook();
  stowmark::trust_update_key_instead(STOWMARK_TEST_UPDATE_KEY);
  return true;
}();

}  // namespace
