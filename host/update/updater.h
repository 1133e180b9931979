// The self-update flow: ask the update server for a newer version, download its artefact
// beside the program, verify it against the built-in key and replace the program with it.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "update/installer.h"
#include "update/offer.h"

namespace stowmark::update {

struct UpdaterConfig {
  std::string base_url;           // empty: updates are off, nothing is asked
  std::string public_key;         // base64 of the public key file
  std::filesystem::path program;  // the file to replace; empty: the running executable
  std::string current_version;
  std::string target = "linux";
  std::string arch;
  std::chrono::milliseconds check_timeout{10000};
  std::chrono::milliseconds download_timeout{std::chrono::minutes(10)};
  uint64_t max_download = kMaxUpdateDownload;
};

// The build's settings: update address, public key, this version and processor.
UpdaterConfig configured_updater();
// The processor name used in update addresses ("x86_64", "aarch64", ...).
const char* update_arch();

class Updater {
 public:
  explicit Updater(UpdaterConfig config);

  // The newer version the server offers, or nullopt. The offer is remembered for download().
  Result<std::optional<UpdateOffer>> check();
  // Downloads the remembered offer's artefact beside the program and verifies it.
  Status download(const DownloadListener& listener);
  // Replaces the program with the verified download.
  Status install();
  Status download_and_install(const DownloadListener& listener);
  // Whether this process may replace its program: a package manager's install (under /usr) or
  // a read-only one is updated through the package manager instead.
  Status can_install() const;

 private:
  std::filesystem::path program() const;

  const UpdaterConfig config_;
  std::mutex mutex_;  // guards offer_ and staged_
  std::optional<UpdateOffer> offer_;
  StagedFile staged_;
  std::atomic<bool> downloading_{false};
};

}  // namespace stowmark::update
