// Naming the local time zone at startup: only a name that reads the very file /etc/localtime
// points to, never one another reader of TZ could take differently, and never over a TZ given.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "io/local_time_zone.h"
#include "support/temp_dir.h"

namespace stowmark::io {
namespace {

namespace fs = std::filesystem;

TEST(LocalTimeZone, NamesOnlyPlainZoneNamesFromALinkTarget) {
  const struct {
    const char* target;
    std::optional<std::string> name;
  } cases[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"../usr/share/zoneinfo/America/Port-au-Prince", "America/Port-au-Prince"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "posix/Asia/Tokyo"},
      {"/usr/share/zoneinfo/Etc/UTC", "Etc/UTC"},
      {"zoneinfo/UTC", "UTC"},
      // Another date library reads names with digits as offsets, not zones.
      {"/usr/share/zoneinfo/Etc/GMT+5", std::nullopt},
      {"/usr/share/zoneinfo/EST5EDT", std::nullopt},
      {"/usr/share/zoneinfo/", std::nullopt},
      {"/usr/share/zoneinfo/Europe/", std::nullopt},
      {"/usr/share/zoneinfo/Europe//Berlin", std::nullopt},
      {"/usr/share/zoneinfo/../zoneinfo-x/Berlin", std::nullopt},
      {"/usr/share/zoneinfo/./UTC", std::nullopt},
      {"/usr/share/myzoneinfo/UTC", std::nullopt},
      {"/etc/timezone-file", std::nullopt},
      {"/usr/share/zoneinfo/Europe/Ber lin", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zone_name_from_link(c.target), c.name) << c.target;
  }
}

TEST(LocalTimeZone, TheNameMustReadTheFileTheLinkPointsTo) {
  test_support::TempDir dir;
  const fs::path zones = dir / "zoneinfo";
  dir.write("zoneinfo/Europe/Berlin", "TZif zone data");
  dir.write("elsewhere/zoneinfo/Europe/Paris", "TZif other zone data");
  dir.write("plain-localtime", "TZif zone data");
  fs::create_symlink(zones / "Europe" / "Berlin", dir / "absolute");
  fs::create_symlink("zoneinfo/Europe/Berlin", dir / "relative");
  fs::create_symlink(dir / "elsewhere" / "zoneinfo" / "Europe" / "Paris", dir / "other-folder");
  fs::create_symlink(zones / "Europe", dir / "a-folder");
  fs::create_symlink(zones / "Europe" / "Rome", dir / "missing");

  EXPECT_EQ(local_zone_name(dir / "absolute", zones), "Europe/Berlin");
  EXPECT_EQ(local_zone_name(dir / "relative", zones), "Europe/Berlin");
  // "Europe/Paris" would read another file than the link does.
  EXPECT_EQ(local_zone_name(dir / "other-folder", zones), std::nullopt);
  EXPECT_EQ(local_zone_name(dir / "a-folder", zones), std::nullopt);
  EXPECT_EQ(local_zone_name(dir / "missing", zones), std::nullopt);
  EXPECT_EQ(local_zone_name(dir / "plain-localtime", zones), std::nullopt);
  EXPECT_EQ(local_zone_name(dir / "absent", zones), std::nullopt);
}

// Runs `body` in a child process (the environment and the time zone are process-wide) and
// returns its exit status.
template <typename Body>
int in_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Local midnight of a few dates of 2026, before, during and after summer time where it applies.
std::array<time_t, 3> local_midnights() {
  std::array<time_t, 3> times{};
  const int days[] = {15, 196, 300};
  for (size_t i = 0; i < times.size(); ++i) {
    struct tm t {};
    t.tm_year = 126;
    t.tm_mday = days[i];
    t.tm_isdst = -1;
    times[i] = ::mktime(&t);
  }
  return times;
}

TEST(LocalTimeZone, StartupNamesTheZoneWithoutChangingLocalTime) {
  const auto expected = local_zone_name("/etc/localtime", "/usr/share/zoneinfo");
  const int unset = in_child([&] {
    ::unsetenv("TZ");
    ::unsetenv("TZDIR");
    ::tzset();
    const auto before = local_midnights();
    name_local_time_zone();
    const char* tz = std::getenv("TZ");
    if (expected ? (tz == nullptr || *expected != tz) : tz != nullptr) return 1;
    return local_midnights() == before ? 0 : 2;
  });
  EXPECT_EQ(unset, 0) << "1: TZ is not the zone /etc/localtime names; 2: local time changed";

  const int given = in_child([] {
    ::setenv("TZ", "Pacific/Auckland", 1);
    name_local_time_zone();
    return std::string(std::getenv("TZ")) == "Pacific/Auckland" ? 0 : 1;
  });
  EXPECT_EQ(given, 0) << "a TZ given must be kept";
}

}  // namespace
}  // namespace stowmark::io
