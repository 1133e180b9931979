// Names the local time zone in TZ when the process starts without one.
//
// Without TZ, glibc's mktime() checks /etc/localtime again on every call (a path walk and a
// stat each time), and libarchive converts every ZIP entry's DOS time with mktime(), in the
// listing and in each extraction thread. On a world of 12,000 entries that check was a quarter
// of the extraction's wall time. With TZ naming a zone, glibc reads its file once.
//
// The name is only set when it means exactly what the unset TZ meant: /etc/localtime is a
// symbolic link to <zoneinfo>/<name> and that name, looked up in the zone folder glibc uses,
// is the same file. The name must also be one every reader of TZ takes as a zone name (the web
// process's date library refuses names with digits, such as "Etc/GMT+5", and would then guess
// the zone from its abbreviation). Otherwise TZ stays unset and nothing changes but the speed.
// The one thing given up: a change of the system's time zone while the app runs is seen after
// a restart.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stowmark::io {

// The zone name a link target such as "../usr/share/zoneinfo/Europe/Berlin" gives: the part
// after its last "zoneinfo/" folder, when it is a plain relative name (letters, "_", "-", "+"
// and "/" separators, no empty, "." or ".." component, no digit). Nothing otherwise.
std::optional<std::string> zone_name_from_link(std::string_view target);

// The zone name for TZ that reads the same file as `localtime`: nothing unless `localtime` is
// a symbolic link whose target names a zone (above) and `zone_folder`/<name> is that file.
std::optional<std::string> local_zone_name(const std::filesystem::path& localtime,
                                           const std::filesystem::path& zone_folder);

// At startup, before any thread: sets TZ to local_zone_name("/etc/localtime", the zone folder
// glibc uses: $TZDIR or /usr/share/zoneinfo) when TZ is unset. Never overrides a TZ given.
void name_local_time_zone();

}  // namespace stowmark::io
