/*
 * Runs an update in three steps: check asks the server and remembers its offer, download fetches
 * and verifies that offer, and install puts the verified file in place of the program. offer_ and
 * staged_ carry the result of one step to the next under mutex_, which is not held during network
 * transfers. downloading_ admits one download at a time. A step called before its predecessor has
 * succeeded returns an error status.
 */
#include "update/updater.h"

#include "base/config.h"
#include "io/paths.h"
#include "net/http.h"
#include "update/signature.h"

namespace stowmark::update {

// Chosen when compiling, so a 32-bit x86 build asks for "i686" even on a 64-bit machine.
const char* update_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

UpdaterConfig configured_updater() {
  UpdaterConfig config;
  config.base_url = endpoints().update_url;
  config.public_key = endpoints().update_public_key;
  config.current_version = app::kVersion;
  config.arch = update_arch();
  return config;
}

Updater::Updater(UpdaterConfig config) : config_(std::move(config)) {}

std::filesystem::path Updater::program() const {
  return config_.program.empty() ? io::running_executable() : config_.program;
}

Status Updater::can_install() const { return check_replaceable(program()); }

Result<std::optional<UpdateOffer>> Updater::check() {
  using R = Result<std::optional<UpdateOffer>>;
  // No server configured means no update, not an error.
  if (config_.base_url.empty()) return R::success(std::nullopt);
  // Without a usable key no download could ever be installed: say so instead of offering one.
  if (auto key = parse_public_key_setting(config_.public_key); !key.ok()) {
    return R::fail("updates cannot be verified: " + key.error());
  }
  net::HttpRequest request;
  request.url =
      update_endpoint(config_.base_url, config_.target, config_.current_version, config_.arch);
  request.headers = {{"Accept", "application/json"}};
  request.timeout = config_.check_timeout;
  const net::HttpResponse response = net::http_send(request);
  if (!response.ok) return R::fail("cannot reach the update server: " + response.error);
  auto reply = read_update_reply(response.status, response.body,
                                 config_.target + "-" + config_.arch, config_.current_version);
  // A valid answer without an update also clears an earlier offer; a failed check keeps it.
  if (reply.ok()) {
    std::lock_guard lock(mutex_);
    offer_ = reply.value();
  }
  return reply;
}

Status Updater::download(const DownloadListener& listener) {
  // exchange returns the old value, so only one caller gets past. Done is created after this test,
  // so a refused call does not reset the running download's flag; its destructor clears the flag
  // on every later return.
  if (downloading_.exchange(true)) return Status::fail("an update download is already running");
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{downloading_};

  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(mutex_);
    // Copied, so that a check running meanwhile can replace offer_ while this download keeps its
    // matching url and signature.
    offer = offer_;
  }
  if (!offer) return Status::fail("there is no update to download; check for updates first");
  const auto key = parse_public_key_setting(config_.public_key);
  if (!key.ok()) return Status::fail("updates cannot be verified: " + key.error());
  const auto signature = parse_signature_setting(offer->signature);
  if (!signature.ok()) return Status::fail(signature.error());
  // Refuse before downloading anything when the program cannot be replaced anyway.
  const auto target = program();
  if (auto replaceable = check_replaceable(target); !replaceable.ok()) return replaceable;

  std::error_code ec;
  // The real folder, not that of a link, so the temporary file lies beside the program itself.
  const auto folder = std::filesystem::canonical(target, ec).parent_path();
  if (ec) return Status::fail("cannot find the installed program " + target.string());
  auto staged =
      download_beside(offer->url, folder, listener, config_.download_timeout, config_.max_download);
  if (!staged.ok()) return Status::fail(staged.error());
  // Runs before staged_ is touched: on failure the local result deletes the temporary file, and an
  // earlier staged update stays.
  if (auto verified = verify_file(key.value(), signature.value(), staged.value().path());
      !verified.ok()) {
    return Status::fail("the update was refused: " + verified.error());
  }
  std::lock_guard lock(mutex_);
  staged_ = std::move(staged).value();
  return Status::success();
}

Status Updater::install() {
  std::lock_guard lock(mutex_);
  if (staged_.empty()) return Status::fail("there is no downloaded update to install");
  std::error_code ec;
  // Resolved, because renaming over a link would replace the link and leave the program behind it
  // unchanged.
  const auto target = std::filesystem::canonical(program(), ec);
  if (ec) return Status::fail("cannot find the installed program " + program().string());
  // On failure staged_ keeps the file, so install can be tried again; on success it is empty.
  return replace_program(staged_, target);
}

Status Updater::download_and_install(const DownloadListener& listener) {
  // download has released mutex_ by the time it returns, so install can lock it.
  if (auto downloaded = download(listener); !downloaded.ok()) return downloaded;
  return install();
}

}  // namespace stowmark::update
