#include "shell/shell_integration.h"

#include <regex>

#include "config.h"

namespace stowmark::shell {

nlohmann::json page_config() {
  const auto& urls = endpoints();
  const auto data_dir = resolve_app_data_dir();
  const auto download_dir = resolve_download_dir();
  return {
      {"appName", app::kProductName},
      {"version", app::kVersion},
      {"identifier", app::kIdentifier},
      {"platform", "linux"},
      {"appDataDir", data_dir ? data_dir->string() : ""},
      {"downloadDir", download_dir ? download_dir->string() : ""},
      {"apiUrl", urls.api_url},
      {"uuidUrl", urls.uuid_url},
      {"updateUrl", urls.update_url},
      {"helpUrl", urls.help_url},
      {"chatUrl", urls.chat_url},
      {"sourceUrl", urls.source_url},
      {"automation", false},
  };
}

bool opener_allows(const std::string& uri) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(uri, pattern);
}

void open_with_system_handler(const std::string& uri) {
  if (!opener_allows(uri)) return;
  const gchar* argv[] = {"xdg-open", uri.c_str(), nullptr};
  g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                            G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, nullptr, nullptr);
}

void connect_view_services(WebKitWebView*) {}
void install_window_services(GtkWindow*) {}
void register_extra_schemes(WebKitWebContext*) {}

}  // namespace stowmark::shell
