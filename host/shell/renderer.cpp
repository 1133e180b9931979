/*
 * Looks for a render node, decides from that and the current variable, and changes the environment
 * if needed; the decision itself is a pure function.
 */
#include "shell/renderer.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace stowmark::shell {

namespace fs = std::filesystem;

bool has_render_node(const fs::path& dri) {
  std::error_code error;
  // The error-code overloads do not throw: a missing folder simply counts as having no render
  // node.
  for (fs::directory_iterator it(dri, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

std::optional<const char*> dmabuf_renderer_setting(bool render_node, const char* current) {
  if (render_node || current != nullptr) return std::nullopt;
  return "1";
}

void choose_renderer() {
  const auto setting =
      dmabuf_renderer_setting(has_render_node(), std::getenv(kDisableDmabufRendererVariable));
  if (setting) ::setenv(kDisableDmabufRendererVariable, *setting, 0);
}

}  // namespace stowmark::shell
