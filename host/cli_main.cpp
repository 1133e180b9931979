// stowmark-cli: the `pack`, `extract` and `copy` subcommands as a program of their own. It links
// the archive engine and what lies below it, never the GUI libraries, so it starts in a few
// milliseconds where the app spends tens of them loading GTK and WebKit. `stowmark pack|extract|
// copy` hands itself over to this program (host/cli.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "io/local_time_zone.h"

int main(int argc, char** argv) {
  // Before any thread: libarchive's time conversions read the zone once instead of per entry.
  stowmark::io::name_local_time_zone();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = stowmark::archive::run_archive_cli(args);
  if (status >= 0) return status;
  std::fprintf(stderr, "usage: %s pack|extract|copy ...\n", argv[0]);
  return 2;
}
