/*
 * Maps a request path to bytes in the embedded bundle, a MIME type and a status. load_page_asset
 * tries the fixed routes first, then a file lookup for paths with an extension, and falls back to
 * the not-found page.
 */
#include "shell/page_resources.h"

#include <gio/gio.h>

#include <map>

namespace stowmark::shell {
namespace {

// Returns a new reference, or null when the bundle has no such entry; "/index.html" is looked up
// as "/ui/index.html".
GBytes* lookup(const std::string& path) {
  return g_resources_lookup_data(("/ui" + path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

// The page's client-side routes; each loads the start page, which then shows the route.
bool is_app_route(const std::string& path) {
  static const char* const kRoutes[] = {
      "/",
      "/index.html",
      "/project/art/",
      "/project/skin-pack/",
      "/project/world/",
      "/project/dynamic/",
      "/project/texture-pack/",
      "/project/addon/",
      "/project/package/",
  };
  // Lets "/project/art" match "/project/art/". Calling back() needs a non-empty path, which
  // load_page_asset ensures by turning an empty one into "/". Deeper paths such as
  // "/project/art/x" do not match.
  const std::string with_slash = path.back() == '/' ? path : path + "/";
  for (const char* route : kRoutes) {
    if (path == route || with_slash == route) return true;
  }
  return false;
}

bool has_extension(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // The dot must come after the last slash: "/v1.2/app" has no extension, "/v1.2/app.js" has one.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

std::string mime_type_for(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
      {"json", "application/json"}, {"map", "application/json"},
      {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"gif", "image/gif"}, {"svg", "image/svg+xml"}, {"webp", "image/webp"},
      {"ico", "image/x-icon"}, {"woff", "font/woff"}, {"woff2", "font/woff2"},
      {"ttf", "font/ttf"}, {"otf", "font/otf"}, {"txt", "text/plain; charset=utf-8"},
      {"md", "text/markdown; charset=utf-8"}, {"wasm", "application/wasm"},
  };
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return "application/octet-stream";
  std::string ext = path.substr(dot + 1);
  // Lower-cased without regard to the locale, so "LOGO.PNG" is found as "png".
  for (auto& c : ext) c = static_cast<char>(g_ascii_tolower(c));
  const auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

PageAsset load_page_asset(const std::string& request_path) {
  std::string path = request_path.empty() ? "/" : request_path;
  if (path.find("..") != std::string::npos) path = "/404.html";  // never leaves the bundle
  if (is_app_route(path)) return {lookup("/index.html"), mime_type_for("index.html"), 200};
  // A path without an extension that is no route skips the lookup and gets the 404 answer.
  if (has_extension(path)) {
    if (GBytes* bytes = lookup(path)) return {bytes, mime_type_for(path), 200};
  }
  GBytes* not_found = lookup("/404.html");
  // Keeps the body non-null when the bundle lacks a not-found page. The literal is not copied, and
  // 9 is its length without the terminator.
  if (!not_found) not_found = g_bytes_new_static("Not found", 9);
  return {not_found, mime_type_for("404.html"), 404};
}

// The literals join into one header value, so each piece but the last must end in "; ". Inline
// code is permitted for styles but not for scripts, so an inline script in a page would not run.
const char* content_security_policy() {
  return "default-src 'self' app://localhost; "
         "script-src 'self' app://localhost; "
         "style-src 'self' app://localhost 'unsafe-inline'; "
         "img-src 'self' app://localhost asset: data: blob:; "
         "media-src 'self' app://localhost asset: data: blob:; "
         "font-src 'self' app://localhost data:; "
         "connect-src 'self' app://localhost asset: data: blob:; "
         "worker-src 'self' app://localhost blob:; "
         "frame-src 'none'; child-src 'none'; object-src 'none'; "
         "base-uri 'none'; form-action 'none'";
}

}  // namespace stowmark::shell
