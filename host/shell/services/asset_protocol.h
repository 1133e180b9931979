// The "asset" scheme: the page loads local files by path, limited to the app data folder.
// URL form: asset://localhost/<percent-encoded absolute path>.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace stowmark::shell::services {

// Serves the file (200 with its MIME type), 403 outside the asset scope, 404 when missing,
// 400 for a malformed address. The file is read on the command pool; the response is finished
// on the main loop.
void handle_asset_request(WebKitURISchemeRequest* request);

// The absolute file path an asset URL names; empty when malformed.
std::string asset_url_path(const std::string& uri);
// The MIME type served for a file, by extension.
std::string asset_mime_type(const std::filesystem::path& path);

}  // namespace stowmark::shell::services
