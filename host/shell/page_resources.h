// The UI pages embedded in the executable (GResource under "/ui") and how a request path
// maps onto them.
#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace stowmark::shell {

struct PageAsset {
  GBytes* bytes = nullptr;  // owned by the caller (g_bytes_unref)
  std::string mime_type;
  int status = 200;
};

// Resolves a request path: the page's routes ("/", "/project/art/", ...) to index.html, files
// by their path, and anything else to the not-found page with status 404.
PageAsset load_page_asset(const std::string& request_path);

std::string mime_type_for(const std::string& path);

// The content security policy sent with every page.
const char* content_security_policy();

}  // namespace stowmark::shell
