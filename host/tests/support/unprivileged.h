// Runs a piece of a test where file permissions bind. Tests run as root on CI machines, and
// root writes into read-only folders, so a test of "the folder is read-only" would prove
// nothing there. As root, the body runs in a child process that has handed `owned` (with
// everything below) to the unprivileged "nobody" user and become that user; otherwise it runs
// in a child as it is. The child shares nothing back but its verdict: the body returns an
// empty string on success or says what went wrong.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace stowmark::test_support {

inline ::testing::AssertionResult run_unprivileged(const std::function<std::string()>& body,
                                                   const std::vector<std::filesystem::path>& owned) {
  constexpr uid_t kNobody = 65534;
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    for (const auto& root : owned) {
      std::error_code error;
      if (::lchown(root.c_str(), kNobody, kNobody) != 0)
        return ::testing::AssertionFailure() << "cannot hand " << root << " to nobody";
      for (auto it = std::filesystem::recursive_directory_iterator(root, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (::lchown(it->path().c_str(), kNobody, kNobody) != 0)
          return ::testing::AssertionFailure() << "cannot hand " << it->path() << " to nobody";
      }
    }
  }
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return ::testing::AssertionFailure() << "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string verdict;
    if (as_root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      verdict = "cannot become the nobody user";
    else if (::geteuid() == 0)
      verdict = "still the superuser";
    else
      verdict = body();
    if (!verdict.empty() && ::write(pipe_ends[1], verdict.data(), verdict.size()) < 0) _exit(2);
    _exit(verdict.empty() ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string verdict;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) verdict.append(buffer, n);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (verdict.empty() ? "the unprivileged part ended abnormally" : verdict);
}

}  // namespace stowmark::test_support
