// The page's end of the invoke channel, on the "app" scheme that also serves the embedded
// pages. A call is a POST to app://localhost/__ipc/<percent-encoded name>: the arguments are
// the JSON body, or, for binary calls (Content-Type application/octet-stream), the
// X-Stowmark-Args header while the body carries the raw bytes. Only our own page may call:
// the request must carry the per-run token, which is injected into the top frame of our
// origin only, and no foreign Origin. Answers: 200 with JSON or raw bytes, 400 with the
// rejection text, 403 for a refused caller.
//
// Host-to-page events travel the other way, as script evaluated in the main view.
#pragma once

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string>

#include "shell/ipc_router.h"

namespace stowmark::shell {

class PageTransport {
 public:
  // `router` must outlive the transport; `automation` is handed to the page's configuration.
  PageTransport(const IpcRouter& router, bool automation);
  PageTransport(const PageTransport&) = delete;
  PageTransport& operator=(const PageTransport&) = delete;

  // Serves the "app" scheme on `context` (pages and invoke calls) through this transport.
  void register_scheme(WebKitWebContext* context);

  // The script that installs window.__STOWMARK__ (token, configuration, event listeners) in
  // the top frame of our page.
  std::string bridge_script() const;

  // Hands one host event to the page's listeners in `view` (main thread).
  static void deliver_event(WebKitWebView* view, const std::string& event,
                            const nlohmann::json& payload);

 private:
  void serve(WebKitURISchemeRequest* request);
  void handle_invoke(WebKitURISchemeRequest* request, const std::string& path);

  const IpcRouter& router_;
  const std::string token_;
  const bool automation_;
};

}  // namespace stowmark::shell
