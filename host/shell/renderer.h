// Which of WebKit's ways to bring the page's frames to the window the app uses.
//
// WebKit's default renderer composites each frame with GL and hands it over as a DMA-BUF. On a
// machine without a GPU (no DRM render node, as in many virtual machines) that GL is software
// GL: every frame the page composites, a spinner's turn included, then costs about a tenth of a
// second of CPU, taken from whatever the app is doing meanwhile (an import's extraction). The
// shared-memory renderer draws the same page on the CPU for a small fraction of that (a CSS
// spinner: about a quarter of a core against a core and a half), with the same result on screen.
//
// So without a render node the app turns the DMA-BUF renderer off, through WebKit's own
// variable WEBKIT_DISABLE_DMABUF_RENDERER, before any WebKit object or thread exists (the web
// process inherits the environment). A value the user set, either way, is kept.
#pragma once

#include <filesystem>
#include <optional>

namespace stowmark::shell {

inline constexpr const char* kDisableDmabufRendererVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";

// True when `dri` (normally "/dev/dri") holds a render node ("renderD128", ...).
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

// The value to give WEBKIT_DISABLE_DMABUF_RENDERER, or nullopt to leave the environment alone:
// "1" when there is no render node and the variable is not set.
std::optional<const char*> dmabuf_renderer_setting(bool render_node, const char* current);

// Applies dmabuf_renderer_setting to this process's environment. Call from main before any
// thread starts: the environment is not safe to change while other threads read it.
void choose_renderer();

}  // namespace stowmark::shell
