// The archive subcommands as a small executable for the benchmark, which also reports its
// own peak memory: `stowmark_archive_bench pack|extract|copy ...` (arguments as for
// `stowmark pack|extract|copy`). Prints "maxrss_kib=N" on standard error at exit.
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = stowmark::archive::run_archive_cli(args);
  if (status < 0) {
    std::fprintf(stderr, "usage: %s pack|extract|copy ...\n", argv[0]);
    status = 2;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "maxrss_kib=%ld\n", usage.ru_maxrss);
  return status;
}
