// What the update server answers: the endpoint address, the reply's reading, and versions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace stowmark::update {

// One update the server offers for this platform.
struct UpdateOffer {
  std::string version;
  std::optional<std::string> date;   // "pub_date" as sent
  std::optional<std::string> notes;  // release notes, shown as the update's body
  std::string url;                   // the artefact
  std::string signature;             // base64 of the artefact's signature file
};

// "<base>/update/<target>/<current_version>/<arch>"; a trailing "/" of the base is dropped.
std::string update_endpoint(std::string_view base_url, std::string_view target,
                            std::string_view current_version, std::string_view arch);

// Reads the server's reply. 204 and 404 mean no update; 200 carries either a "platforms"
// map (the entry `platform_key`, e.g. "linux-x86_64") or a flat {url, signature}. An offer
// that is not newer than `current_version` is no update either. Other statuses are errors.
Result<std::optional<UpdateOffer>> read_update_reply(long status, std::string_view body,
                                                     std::string_view platform_key,
                                                     std::string_view current_version);

// Orders semantic versions ("1.2.3", "v1.2.3", "1.2.3-beta.1", build metadata ignored):
// negative, zero or positive like strcmp; nullopt when either is not a version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace stowmark::update
