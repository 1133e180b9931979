/*
 * Turns an update server's answer into an offer or into "no update". update_endpoint builds the
 * address to ask; read_update_reply takes the status and body that came back, uses
 * compare_versions to drop anything not newer than the running version, and then picks the
 * download for this platform. Versions are parsed into three numbers plus pre-release identifiers,
 * and text that does not parse yields nullopt instead of an exception. The functions keep no state
 * between calls.
 */
#include "update/offer.h"

#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace stowmark::update {
namespace {

using json = nlohmann::json;

struct Version {
  uint64_t core[3] = {0, 0, 0};
  std::vector<std::string> prerelease;
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Returns at least one part and keeps empty ones: "1..3" gives "1", "" and "3", which lets
// parse_version reject the gap. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  // Build metadata goes first, so that a dash inside it, as in "1.2.3+a-b", does not start a
  // pre-release.
  text = text.substr(0, text.find('+'));
  Version version;
  // Only the first dash separates: "1.0.0-rc-1" has the single identifier "rc-1".
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (id.empty()) return std::nullopt;
      version.prerelease.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    // Eighteen digits fit in 64 bits, so stoull cannot throw for being out of range.
    if (!all_digits(core[i]) || core[i].size() > 18) return std::nullopt;
    version.core[i] = std::stoull(std::string(core[i]));
  }
  return version;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  // A longer digit run is compared as a word, again to keep stoull in range.
  const bool a_number = all_digits(a) && a.size() <= 18;
  const bool b_number = all_digits(b) && b.size() <= 18;
  if (a_number && b_number) {
    const auto x = std::stoull(a), y = std::stoull(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a_number != b_number) return a_number ? -1 : 1;  // numbers rank below words
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<std::string> optional_string(const json& object, const char* key) {
  const auto it = object.find(key);
  // A value of another type counts as absent, so a numeric "version" is reported as missing.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::string update_endpoint(std::string_view base_url, std::string_view target,
                            std::string_view current_version, std::string_view arch) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  std::string url(base_url);
  url += "/update/";
  url += target;
  url += '/';
  url += current_version;
  url += '/';
  url += arch;
  return url;
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  const auto x = parse_version(a), y = parse_version(b);
  if (!x || !y) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (x->core[i] != y->core[i]) return x->core[i] < y->core[i] ? -1 : 1;
  }
  // A release ranks above its pre-releases.
  if (x->prerelease.empty() || y->prerelease.empty()) {
    // At least one list is empty here, so equal means both are.
    if (x->prerelease.empty() == y->prerelease.empty()) return 0;
    return x->prerelease.empty() ? 1 : -1;
  }
  // The first differing identifier decides, so "beta.2" is below "beta.10"; if all shared ones are
  // equal, the shorter list is lower, as "beta" is below "beta.1".
  const size_t n = std::min(x->prerelease.size(), y->prerelease.size());
  for (size_t i = 0; i < n; ++i) {
    if (int c = compare_identifiers(x->prerelease[i], y->prerelease[i]); c != 0) return c;
  }
  if (x->prerelease.size() == y->prerelease.size()) return 0;
  return x->prerelease.size() < y->prerelease.size() ? -1 : 1;
}

Result<std::optional<UpdateOffer>> read_update_reply(long status, std::string_view body,
                                                     std::string_view platform_key,
                                                     std::string_view current_version) {
  using R = Result<std::optional<UpdateOffer>>;
  if (status == 204 || status == 404) return R::success(std::nullopt);
  if (status != 200) {
    return R::fail("the update server answered with HTTP status " + std::to_string(status));
  }
  // A parse error gives a discarded value, which is not an object, so the next test catches it.
  const json reply = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!reply.is_object()) return R::fail("the update server's answer is not a JSON object");

  UpdateOffer offer;
  const auto version = optional_string(reply, "version");
  if (!version) return R::fail("the update server's answer has no version");
  offer.version = *version;
  const auto order = compare_versions(offer.version, current_version);
  if (!order) return R::fail("the update server offers an invalid version \"" + *version + "\"");
  // Decided before the download fields are read, so a reply naming the running version needs no
  // url or signature.
  if (*order <= 0) return R::success(std::nullopt);
  offer.date = optional_string(reply, "pub_date");
  offer.notes = optional_string(reply, "notes");

  const json* artefact = &reply;
  if (const auto platforms = reply.find("platforms"); platforms != reply.end()) {
    // A "platforms" value that is not an object ends in the same error as a missing key; there is
    // no fallback to the flat form.
    const auto entry =
        platforms->is_object() ? platforms->find(std::string(platform_key)) : platforms->end();
    if (entry == platforms->end() || !entry->is_object()) {
      return R::fail("the update server has no " + std::string(platform_key) + " download for " +
                     offer.version);
    }
    artefact = &*entry;
  }
  const auto url = optional_string(*artefact, "url");
  const auto signature = optional_string(*artefact, "signature");
  if (!url || url->empty()) return R::fail("the update server's answer has no download address");
  if (!signature || signature->empty()) {
    return R::fail("the update server's answer has no signature");
  }
  offer.url = *url;
  offer.signature = *signature;
  return R::success(std::move(offer));
}

}  // namespace stowmark::update
