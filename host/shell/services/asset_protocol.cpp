/*
 * Answers the page's asset requests in three steps on two threads. The handler copies the URI on
 * the main thread, a worker decodes it, checks the path against the scope and loads the file, and
 * the main loop builds the WebKit response. Refusals travel the same way as files: each outcome is
 * an AssetReply with a status, a type and a body, so there is a single place where a request is
 * finished.
 */
#include "shell/services/asset_protocol.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "base/config.h"
#include "io/paths.h"
#include "runtime/worker_pool.h"
#include "shell/fs_scope.h"
#include "shell/main_thread.h"

namespace stowmark::shell::services {

namespace fs = std::filesystem;

namespace {

// Copying this struct copies the pointer without adding a reference, so all copies share one
// reference to `body`. Exactly one of them may be given to finish(), which releases it.
struct AssetReply {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  GBytes* body = nullptr;  // owned
};

// The phrase serves both as the HTTP reason and as the body of a text reply. A status without its
// own case reads "Not Found", so a new status needs a case here.
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    default:
      return "Not Found";
  }
}

AssetReply text_reply(int status) {
  const char* text = reason(status);
  return {status, "text/plain; charset=utf-8", g_bytes_new(text, strlen(text))};
}

// Runs on a worker and touches no WebKit object. Scope is checked before existence, so a path
// outside it gives 403 whether or not a file is there.
AssetReply load_asset(const std::string& uri) {
  const std::string requested = asset_url_path(uri);
  if (requested.empty()) return text_reply(400);
  const auto data_dir = resolve_app_data_dir();
  if (!data_dir) return text_reply(403);
  ScopeRoots roots;
  roots.app_data = io::normalize_path(*data_dir);
  roots.app_local_data = roots.app_data;
  // realpath of what exists: "..", symlinks out of the folder and "<root>-evil" all fail here.
  const fs::path resolved = io::normalize_path(requested);
  if (!scope_allows(default_asset_scope(), roots, resolved)) return text_reply(403);
  std::error_code ec;
  // With `ec` given, a failed lookup returns false instead of throwing; folders and missing files
  // both become 404.
  if (!fs::is_regular_file(resolved, ec)) return text_reply(404);
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(resolved.c_str(), &contents, &length, nullptr)) return text_reply(404);
  // The bytes object takes over `contents` without a copy and frees it later, so there is no
  // g_free here.
  return {200, asset_mime_type(resolved), g_bytes_new_take(contents, length)};
}

// Must run on the main loop. The stream holds its own reference to the bytes, which is why the
// reply's reference can be dropped before WebKit has read anything.
void finish(WebKitURISchemeRequest* request, AssetReply reply) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(reply.body);
  const gsize length = g_bytes_get_size(reply.body);
  g_bytes_unref(reply.body);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  webkit_uri_scheme_response_set_status(response, reply.status, reason(reply.status));
  webkit_uri_scheme_response_set_content_type(response, reply.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The page only sees header fields given here; the content type set above is not among them.
  soup_message_headers_append(headers, "Content-Type", reply.content_type.c_str());
  // The page draws these images to a canvas with crossorigin="anonymous".
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", app::kPageOrigin);
  // The page must go by the declared type: a file served as application/octet-stream is not
  // guessed to be something else.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // Files can change under the same URL, and a stored response would keep showing the old content.
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string asset_url_path(const std::string& uri) {
  static const std::string prefix = "asset://localhost/";
  if (uri.rfind(prefix, 0) != 0) return {};
  const auto end = uri.find_first_of("?#", prefix.size());
  const std::string encoded =
      uri.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
  std::string path;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      path += encoded[i];
      continue;
    }
    // Two digits must follow the "%": in "%4" the size is 2 and i + 2 is 2, so the address is
    // malformed.
    if (i + 2 >= encoded.size()) return {};
    const int hi = hex_value(encoded[i + 1]), lo = hex_value(encoded[i + 2]);
    if (hi < 0 || lo < 0) return {};
    // "%2F" gives 2 * 16 + 15 = 47, the slash. Bytes are appended one by one, so a multi-byte
    // UTF-8 character comes together from several escapes.
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (path.empty() || io::holds_nul(path)) return {};
  // The leading slash may have been taken as the end of the prefix; it is put back so the result
  // is absolute.
  return path.front() == '/' ? path : "/" + path;
}

std::string asset_mime_type(const fs::path& path) {
  static const std::map<std::string, std::string> types{
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"svg", "image/svg+xml"},
      {"bmp", "image/bmp"},
      {"ico", "image/x-icon"},
      {"tga", "image/x-tga"},
      {"psd", "image/vnd.adobe.photoshop"},
      {"json", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"lang", "text/plain; charset=utf-8"},
      {"log", "text/plain; charset=utf-8"},
      {"md", "text/markdown; charset=utf-8"},
      {"zip", "application/zip"},
      {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},
      {"wav", "audio/wav"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
  };
  // Only the last extension counts: "a.tar.ZIP" gives ".ZIP", then "zip". A name such as ".png"
  // has no extension and falls through to application/octet-stream.
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto it = types.find(extension);
  return it == types.end() ? "application/octet-stream" : it->second;
}

void handle_asset_request(WebKitURISchemeRequest* request) {
  const char* raw = webkit_uri_scheme_request_get_uri(request);
  std::string uri = raw ? raw : "";
  // The request is a main-thread object: the worker only reads the file, and every reference
  // is released back on the main loop.
  auto held =
      std::shared_ptr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                              [](WebKitURISchemeRequest* r) { g_object_unref(r); });
  runtime::command_pool().post([uri = std::move(uri), held = std::move(held)]() mutable {
    AssetReply reply = load_asset(uri);
    // Moving `held` on leaves the worker's closure without a reference, so destroying that closure
    // releases nothing off the main thread. Both lambdas are mutable because a const capture would
    // be copied instead.
    run_on_main([held = std::move(held), reply]() mutable { finish(held.get(), reply); });
  });
}

}  // namespace stowmark::shell::services
