#include "shell/transport.h"

#include <sodium.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "base/config.h"
#include "shell/main_thread.h"
#include "shell/page_resources.h"
#include "shell/shell_integration.h"

namespace stowmark::shell {
namespace {

using channel::IpcRequest;
using channel::IpcResponse;

constexpr const char* kPageScheme = "app";
constexpr const char* kIpcPrefix = "/__ipc/";

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

SoupMessageHeaders* response_headers() {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", app::kPageOrigin);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  return headers;
}

void finish_request(WebKitURISchemeRequest* request, int status, const char* reason,
                    const std::string& content_type, GBytes* bytes, SoupMessageHeaders* headers) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  // The header set replaces every field, the content type included: put it in the set.
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Lays the answer out as the page gets it (the caller owns the bytes); safe on any thread. The
// router's answers are laid out on the worker that made them, so that writing out a large JSON
// answer (a world's file listing is 2 MB) never holds up the main loop, which draws the window
// and carries every other call.
PageAsset to_wire(const IpcResponse& reply) {
  switch (reply.kind) {
    case IpcResponse::Kind::Json: {
      const std::string text =
          reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return {g_bytes_new(text.data(), text.size()), "application/json", 200};
    }
    case IpcResponse::Kind::Bytes:
      return {g_bytes_new(reply.bytes.data(), reply.bytes.size()), "application/octet-stream", 200};
    case IpcResponse::Kind::Error:
      break;
  }
  return {g_bytes_new(reply.error.data(), reply.error.size()), "text/plain; charset=utf-8", 400};
}

void refuse_ipc(WebKitURISchemeRequest* request, int status, const std::string& message) {
  GBytes* bytes = g_bytes_new(message.data(), message.size());
  finish_request(request, status, "Forbidden", "text/plain; charset=utf-8", bytes,
                 response_headers());
  g_bytes_unref(bytes);
}

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// One invoke call while its body is being read.
struct PendingIpc {
  const IpcRouter* router = nullptr;
  WebKitURISchemeRequest* request = nullptr;  // referenced until the call is answered
  GInputStream* body_stream = nullptr;        // referenced while reading; null: no body
  std::string name;
  bool binary = false;
  std::string args_text;
  std::vector<uint8_t> body;

  ~PendingIpc() {
    if (body_stream) g_object_unref(body_stream);
  }
};

void answer_and_release(WebKitURISchemeRequest* request, PageAsset answer) {
  finish_request(request, answer.status, answer.status == 200 ? "OK" : "Rejected", answer.mime_type,
                 answer.bytes, response_headers());
  g_bytes_unref(answer.bytes);
  g_object_unref(request);
}

// Parses the arguments and hands the call to the router; the answer comes back on the main
// thread.
void dispatch_ipc(std::unique_ptr<PendingIpc> pending) {
  WebKitURISchemeRequest* request = pending->request;
  IpcRequest ipc;
  ipc.name = std::move(pending->name);
  const std::string json_text = pending->binary
                                    ? pending->args_text
                                    : std::string(pending->body.begin(), pending->body.end());
  ipc.args = nlohmann::json::parse(json_text.empty() ? "{}" : json_text, nullptr, false);
  if (ipc.args.is_discarded() || !ipc.args.is_object()) {
    answer_and_release(
        request, to_wire(IpcResponse::fail("invalid invoke payload: expected a JSON object")));
    return;
  }
  if (pending->binary) {
    ipc.body = std::move(pending->body);
    ipc.has_body = true;
  }
  pending->router->dispatch(std::move(ipc), [request](IpcResponse reply) {
    run_on_main([request, answer = to_wire(reply)] { answer_and_release(request, answer); });
  });
}

constexpr gsize kBodyChunk = 1 << 20;

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data);

// Fails a call whose body could not be read in full, with the stream's reason.
void fail_body(std::unique_ptr<PendingIpc> pending, GError* error) {
  const std::string why = error ? error->message : "unknown error";
  answer_and_release(pending->request,
                     to_wire(IpcResponse::fail("could not read the invoke body: " + why)));
}

// Reads the rest of the body, then dispatches. What the stream holds already is taken at once:
// WebKit's request bodies are pollable and held in memory, so a body of megabytes (a project
// saved) arrives in one step instead of a main-loop turn per chunk. The rest, if the stream
// would block, is read asynchronously chunk by chunk without blocking the main loop. A body
// that cannot be read in full fails the call: a truncated write must never look like success.
void read_body(std::unique_ptr<PendingIpc> pending) {
  GInputStream* stream = pending->body_stream;
  if (G_IS_POLLABLE_INPUT_STREAM(stream) &&
      g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream))) {
    // Only the main thread reads bodies: one buffer serves every call.
    static std::vector<uint8_t> scratch(kBodyChunk);
    while (true) {
      GError* error = nullptr;
      const gssize n = g_pollable_input_stream_read_nonblocking(
          G_POLLABLE_INPUT_STREAM(stream), scratch.data(), scratch.size(), nullptr, &error);
      if (n == 0) {
        dispatch_ipc(std::move(pending));
        return;
      }
      if (n > 0) {
        pending->body.insert(pending->body.end(), scratch.data(), scratch.data() + n);
        continue;
      }
      if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_clear_error(&error);
        break;
      }
      fail_body(std::move(pending), error);
      g_clear_error(&error);
      return;
    }
  }
  g_input_stream_read_bytes_async(stream, kBodyChunk, G_PRIORITY_DEFAULT, nullptr, on_body_chunk,
                                  pending.release());
}

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingIpc> pending(static_cast<PendingIpc*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!chunk) {
    fail_body(std::move(pending), error);
    g_clear_error(&error);
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const uint8_t*>(g_bytes_get_data(chunk, &size));
  pending->body.insert(pending->body.end(), bytes, bytes + size);
  g_bytes_unref(chunk);
  if (size == 0) {
    dispatch_ipc(std::move(pending));
    return;
  }
  read_body(std::move(pending));
}

}  // namespace

PageTransport::PageTransport(const IpcRouter& router, bool automation)
    : router_(router), token_(random_token()), automation_(automation) {}

void PageTransport::register_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(
      context, kPageScheme,
      [](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<PageTransport*>(self)->serve(request);
      },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

void PageTransport::serve(WebKitURISchemeRequest* request) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.rfind(kIpcPrefix, 0) == 0) {
    handle_invoke(request, path);
    return;
  }
  PageAsset asset = load_page_asset(path);
  SoupMessageHeaders* headers = response_headers();
  if (asset.mime_type.rfind("text/html", 0) == 0) {
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy());
  }
  finish_request(request, asset.status, asset.status == 200 ? "OK" : "Not Found", asset.mime_type,
                 asset.bytes, headers);
  g_bytes_unref(asset.bytes);
}

// Checks the caller, then reads the body on the main loop without blocking it and hands the call
// to the router: big payloads never stall the window, and no thread is started per call.
void PageTransport::handle_invoke(WebKitURISchemeRequest* request, const std::string& path) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only our own page may call: the origin header and the per-run token (injected into the
  // top frame of our origin only) must both match.
  // WebKit leaves the Origin header out of same-origin requests to our scheme; any other
  // origin ("null" from blank or data pages) is refused.
  const std::string origin = header(headers, "Origin");
  if (!method || std::string(method) != "POST" || (!origin.empty() && origin != app::kPageOrigin) ||
      header(headers, "X-Stowmark-Token") != token_) {
    if (std::getenv("STOWMARK_DEBUG_SHELL")) {
      std::cerr << "refused invoke: method=" << (method ? method : "") << " origin='"
                << header(headers, "Origin")
                << "' token-ok=" << (header(headers, "X-Stowmark-Token") == token_) << std::endl;
    }
    refuse_ipc(request, 403, "invoke refused: not from the app's page");
    return;
  }
  auto pending = std::make_unique<PendingIpc>();
  pending->router = &router_;
  char* name_raw =
      g_uri_unescape_string(path.substr(std::string(kIpcPrefix).size()).c_str(), nullptr);
  pending->name = name_raw ? name_raw : "";
  g_free(name_raw);
  pending->binary = header(headers, "Content-Type").rfind("application/octet-stream", 0) == 0;
  if (pending->binary) {
    char* raw = g_uri_unescape_string(header(headers, "X-Stowmark-Args").c_str(), nullptr);
    pending->args_text = raw ? raw : "";
    g_free(raw);
  }
  pending->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  pending->body_stream = webkit_uri_scheme_request_get_http_body(request);  // transfer full
  if (!pending->body_stream) {
    dispatch_ipc(std::move(pending));
    return;
  }
  read_body(std::move(pending));
}

std::string PageTransport::bridge_script() const {
  nlohmann::json config = page_config();
  config["automation"] = automation_;
  return "(() => {\n"
         "  if (window.top !== window || window.__STOWMARK__) return;\n"
         "  const listeners = new Map();\n"
         "  const bridge = Object.freeze({\n"
         "    token: " +
         nlohmann::json(token_).dump() +
         ",\n"
         "    config: Object.freeze(" +
         config.dump() +
         "),\n"
         "    listeners,\n"
         "    dispatch(event, payload) {\n"
         "      const set = listeners.get(event);\n"
         "      if (!set) return;\n"
         "      for (const handler of [...set]) {\n"
         "        try { handler({ event, payload }); } catch (err) { console.error(err); }\n"
         "      }\n"
         "    },\n"
         "  });\n"
         "  Object.defineProperty(window, '__STOWMARK__', { value: bridge });\n"
         "})();\n";
}

void PageTransport::deliver_event(WebKitWebView* view, const std::string& event,
                                  const nlohmann::json& payload) {
  const std::string script =
      "window.__STOWMARK__ && window.__STOWMARK__.dispatch(" + nlohmann::json(event).dump() + ", " +
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace stowmark::shell
