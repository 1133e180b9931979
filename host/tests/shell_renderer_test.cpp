/*
 * Checks how a graphics device folder is judged to hold a GPU, and when that result leads to a
 * value for the renderer setting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "shell/renderer.h"
#include "support/temp_dir.h"

namespace stowmark::shell {
namespace {

TEST(Renderer, OnlyARenderNodeCountsAsAGpu) {
  test_support::TempDir dri;
  EXPECT_FALSE(has_render_node(dri.path()));
  std::ofstream(dri.path() / "card0").put('x');
  EXPECT_FALSE(has_render_node(dri.path()));
  std::ofstream(dri.path() / "renderD128").put('x');
  EXPECT_TRUE(has_render_node(dri.path()));
  // A folder that does not exist counts as having no GPU instead of raising an error.
  EXPECT_FALSE(has_render_node(dri.path() / "missing"));
}

TEST(Renderer, SharedMemoryWithoutAGpuUnlessTheUserChose) {
  struct Case {
    bool render_node;
    const char* current;
    std::optional<std::string> set;
  };
  // A value already present wins in both directions. No result means the setting is left as it is,
  // so only the first case yields "1".
  const Case cases[] = {
      {false, nullptr, "1"},
      {true, nullptr, std::nullopt},
      {false, "0", std::nullopt},  // the user wants the DMA-BUF renderer
      {true, "1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto setting = dmabuf_renderer_setting(c.render_node, c.current);
    EXPECT_EQ(setting ? std::optional<std::string>(*setting) : std::nullopt, c.set)
        << c.render_node << " " << (c.current ? c.current : "unset");
  }
}

}  // namespace
}  // namespace stowmark::shell
