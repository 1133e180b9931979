/*
 * Answers the page's questions about the system and the application. Each operation is a function
 * without arguments that add_value wraps into a worker-thread handler, so a value is worked out
 * when the page asks and not when the table is filled. The system values come from the build
 * target, /etc/os-release, libc calls and the environment, with a fallback where a source fails.
 */
#include "shell/services/os_service.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/config.h"
#include "shell/services/service.h"

namespace stowmark::shell::services {

namespace {

// Chosen by the preprocessor, so it names the architecture the program was built for, which can
// differ from the kernel's: a 32-bit x86 build on a 64-bit kernel reports "x86".
const char* arch_name() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

// VERSION_ID of /etc/os-release ("12" on Debian 12), else the kernel release.
std::string os_version() {
  // If the file can't be opened the loop below doesn't run and the kernel release is used.
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    static const std::string key = "VERSION_ID=";
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // The quotes go only as a matching pair. The size check keeps a lone quote, which is its own
    // front and back, from making size() - 2 wrap around. "12" with its quotes has 4 characters,
    // so 2 are kept from index 1.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // An empty value doesn't end the search; later lines and then the kernel release still get
    // their turn.
    if (!value.empty()) return value;
  }
  struct utsname names {};
  return uname(&names) == 0 ? names.release : "unknown";
}

std::string host_name() {
  // The zeroed buffer and the length of one less keep a terminating NUL even when the name is cut
  // short.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// `value` runs on a worker thread at each request, so it must not touch GTK. What it returns is
// converted to JSON here.
void add_value(channel::CommandTable& table, const std::string& service, const std::string& op,
               std::function<nlohmann::json()> value) {
  table.add_service(service, op, RunOn::Worker, Grant::MainWindow,
                    answer_at_once([value = std::move(value)](const IpcRequest&) {
                      return IpcResponse::json(value());
                    }));
}

}  // namespace

std::optional<std::string> bcp47_from_posix_locale(const std::string& value) {
  // Cuts the encoding and modifier: "fr_CA.UTF-8@euro" becomes "fr_CA". Without either, the search
  // finds nothing and the whole value is kept.
  std::string name = value.substr(0, value.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  const auto underscore = name.find('_');
  std::string language = name.substr(0, underscore);
  // Language codes have two or three letters; anything else counts as naming no language.
  if (language.size() < 2 || language.size() > 3) return std::nullopt;
  for (char& c : language) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (underscore == std::string::npos) return language;
  std::string region = name.substr(underscore + 1);
  if (region.empty()) return language;
  for (char& c : region) {
    // A region that is not plain letters and digits is dropped while the language is kept:
    // "zh_Hant_TW" has the region "Hant_TW", whose underscore makes the result "zh".
    if (!std::isalnum(static_cast<unsigned char>(c))) return language;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return language + "-" + region;
}

std::optional<std::string> locale_from_environment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // An empty variable is skipped, but the first non-empty one decides even if it converts to
    // nothing: LC_ALL=C with LANG=fr_CA gives nullopt, not "fr-CA".
    if (value && *value) return bcp47_from_posix_locale(value);
  }
  return std::nullopt;
}

std::string bundle_type() {
  std::error_code ec;
  // The error_code overload doesn't throw for an unreadable link; the result is then "none".
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return !ec && exe.string().rfind("/usr/", 0) == 0 ? "deb" : "none";
}

void register_os_service(channel::CommandTable& table) {
  add_value(table, "os", "platform", [] { return "linux"; });
  add_value(table, "os", "family", [] { return "unix"; });
  add_value(table, "os", "os_type", [] { return "linux"; });
  add_value(table, "os", "arch", [] { return arch_name(); });
  add_value(table, "os", "exe_extension", [] { return ""; });
  add_value(table, "os", "version", [] { return os_version(); });
  add_value(table, "os", "hostname", [] { return host_name(); });
  add_value(table, "os", "locale", []() -> nlohmann::json {
    const auto locale = locale_from_environment();
    return locale ? nlohmann::json(*locale) : nlohmann::json(nullptr);
  });
}

void register_app_service(channel::CommandTable& table) {
  add_value(table, "app", "name", [] { return app::kProductName; });
  add_value(table, "app", "version", [] { return app::kVersion; });
  add_value(table, "app", "identifier", [] { return app::kIdentifier; });
  add_value(table, "app", "shell_version", [] { return app::kShellVersion; });
  add_value(table, "app", "bundle_type", [] { return bundle_type(); });
}

}  // namespace stowmark::shell::services
