// Programs the tests start (unzip, lldb, minisign...). scripts/install-deps.sh installs every
// one of them, so a missing tool is a broken set-up, not a reason to skip: the test that needs
// it fails with a message naming the tool and the script, before it can fail less clearly on
// an empty report.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace stowmark::test_support {

// Success when `name` is found on PATH; use as ASSERT_TRUE(tool_installed("unzip")).
inline ::testing::AssertionResult tool_installed(const std::string& name) {
  const std::string probe = "command -v '" + name + "' >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the " << name
                                       << " tool is not installed; scripts/install-deps.sh "
                                          "installs it";
}

}  // namespace stowmark::test_support
