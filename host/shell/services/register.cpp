#include "shell/services/register.h"

#include "shell/services/fs_service.h"
#include "shell/services/http_service.h"
#include "shell/services/os_service.h"
#include "shell/services/path_service.h"

namespace stowmark::shell::services {

void register_shell_services(ServiceRegistry& registry) {
  register_os_service(registry);
  register_dialog_service(registry);
  register_shell_opener(registry);
  register_fs_service(registry, fs_options_from_environment());
  register_clipboard_service(registry);
  register_process_service(registry);
  register_window_service(registry);
  register_app_service(registry);
  register_path_service(registry);
  register_http_service(registry, configured_http_bases());
}

}  // namespace stowmark::shell::services
