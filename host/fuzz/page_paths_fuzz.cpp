// Paths and addresses the page hands to the host: asset URLs, file-system paths that the
// scope checks judge after normalisation, and fetch URLs checked against the configured
// endpoints. Whatever is accepted must stay inside what it was checked against.
//
// Input layout: the first byte picks the mode. 0: the rest is an asset URL. 1: a file-system
// path. 2: a fetch URL.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "io/paths.h"
#include "shell/fs_scope.h"
#include "shell/services/asset_protocol.h"
#include "shell/services/http_service.h"

namespace {

namespace fs = std::filesystem;
namespace shell = stowmark::shell;
namespace services = stowmark::shell::services;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

const shell::ScopeRoots& roots() {
  static const shell::ScopeRoots r{"/data/StowmarkByLarkspan", "/data/StowmarkByLarkspan",
                                   "/home/user/Downloads"};
  return r;
}

bool has_dot_dot(const fs::path& path) {
  for (const auto& part : path) {
    if (part == "..") return true;
  }
  return false;
}

// Allowed by a scope means inside one of its roots.
void check_scopes(const fs::path& normal) {
  if (shell::scope_allows(shell::default_asset_scope(), roots(), normal)) {
    require(stowmark::io::is_within(normal, roots().app_data));
  }
  if (shell::scope_allows(shell::default_fs_scope(), roots(), normal)) {
    require(stowmark::io::is_within(normal, roots().app_data) ||
            stowmark::io::is_within(normal, roots().download));
  }
}

void fuzz_asset_url(const std::string& uri) {
  const std::string path = services::asset_url_path(uri);
  if (path.empty()) return;
  require(path.front() == '/' && !stowmark::io::holds_nul(path));
  (void)services::asset_mime_type(path);
  check_scopes(fs::path(path).lexically_normal());
}

void fuzz_fs_path(const std::string& text) {
  const fs::path normal = stowmark::io::normalize_path(text);
  if (normal.empty()) return;
  require(normal.is_absolute() && !has_dot_dot(normal));
  check_scopes(normal);
}

void fuzz_fetch_url(const std::string& url) {
  static const std::vector<std::string> bases = {"http://127.0.0.1:8080",
                                                 "https://api.example.com/v1/", ""};
  if (!services::http_url_allowed(url, bases)) return;
  bool below_a_base = false;
  for (std::string base : bases) {
    if (base.empty()) continue;
    while (base.ends_with('/')) base.pop_back();
    below_a_base = below_a_base || url == base || url.starts_with(base + "/");
  }
  require(below_a_base);
  for (const unsigned char c : url) require(c > 0x20 && c != 0x7f && c != '\\');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      fuzz_asset_url(rest);
      break;
    case 1:
      fuzz_fs_path(rest);
      break;
    default:
      fuzz_fetch_url(rest);
      break;
  }
  return 0;
}
