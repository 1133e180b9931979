/*
 * Fetches a JSON document over HTTP and cuts it down to the two Windows members that callers use.
 * The body passes its gates in order: the request must succeed, the bytes must be valid UTF-8, and
 * the text must parse into the expected shape. The message prefix tells how far a failed call got.
 * No state is kept between calls.
 */
#include "commands/versions.h"

#include <chrono>

#include "net/http.h"

namespace stowmark {
namespace {

bool is_utf8(std::string_view text) {
  // Validating through the JSON library would also reject valid text that is not JSON,
  // which must be reported as a parse failure instead; so check the encoding on its own.
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1;
      code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2;
      code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // A lead byte near the end can promise more bytes than remain, so this test keeps text[i + k]
    // in range. With size 3 and i = 1, a three-byte lead needs index 3 and is refused.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    // The smallest code point for each value of extra, so overlong forms fail. Bytes e2 82 ac
    // build 2, then 130, then 8364 (0x20ac), which clears the 0x800 floor; c0 80 builds 0, below
    // 0x80, and is refused.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMin[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

std::optional<nlohmann::json> fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> parse_versions_file(const std::string& text, std::string* error) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(error, e.what());
  }
  if (!document.is_object()) return fail(error, "the document is not a JSON object");
  const auto windows = document.find("windows");
  if (windows == document.end()) return fail(error, "missing member \"windows\"");
  if (!windows->is_object()) return fail(error, "\"windows\" is not an object");

  const auto versions = windows->find("versions");
  if (versions == windows->end()) return fail(error, "missing member \"windows.versions\"");
  if (!versions->is_array()) return fail(error, "\"windows.versions\" is not an array");
  // An empty array passes, and "stable" need not appear in the list.
  for (const auto& version : *versions) {
    if (!version.is_string()) return fail(error, "\"windows.versions\" holds a non-string entry");
  }
  const auto stable = windows->find("stable");
  if (stable == windows->end()) return fail(error, "missing member \"windows.stable\"");
  if (!stable->is_string()) return fail(error, "\"windows.stable\" is not a string");

  return nlohmann::json{{"versions", *versions}, {"stable", *stable}};
}

Result<nlohmann::json> get_bedrock_windows_versions(const std::string& url) {
  using R = Result<nlohmann::json>;
  net::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.timeout = std::chrono::seconds(10);
  bool response_started = false;
  // Captures a local by reference, so it must not run after this function returns. A status of 0
  // does not count as a response.
  request.on_headers = [&](long status, int64_t) { response_started = status != 0; };

  const net::HttpResponse response = net::http_send(request);
  if (!response.ok) {
    // Once headers came back the request was made; losing the body is a read failure.
    const char* stage = response_started ? "read" : "fetch";
    return R::fail(std::string("Failed to ") + stage + " Minecraft versions: " + response.error);
  }
  if (!is_utf8(response.body)) {
    return R::fail("Failed to read Minecraft versions: the response body is not valid UTF-8");
  }
  std::string error;
  auto windows = parse_versions_file(response.body, &error);
  if (!windows) return R::fail("Failed to parse Minecraft versions: " + error);
  return R::success(std::move(*windows));
}

}  // namespace stowmark
