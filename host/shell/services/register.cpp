/*
 * Fills the command table by calling the register function of each service in turn. The file
 * service's options and the http service's base addresses are obtained once here, at registration,
 * and handed over as arguments.
 */
#include "shell/services/register.h"

#include "shell/services/fs_service.h"
#include "shell/services/http_service.h"
#include "shell/services/os_service.h"
#include "shell/services/path_service.h"

namespace stowmark::shell::services {

void register_shell_services(channel::CommandTable& table) {
  register_os_service(table);
  register_dialog_service(table);
  register_shell_opener(table);
  register_fs_service(table, fs_options_from_environment());
  register_clipboard_service(table);
  register_process_service(table);
  register_window_service(table);
  register_app_service(table);
  register_path_service(table);
  register_http_service(table, configured_http_bases());
}

}  // namespace stowmark::shell::services
