#include <gtest/gtest.h>

#include "app/frames.h"
#include "app/window_renderer.h"
#include "editor/patedit.h"
#include "support/sdl_canvas.h"

namespace orel {
namespace {

using testing::canvas;

TEST(WindowRenderer, KnowsTheRasterizersThatRunOnTheCpu) {
  struct {
    const char* glRenderer;
    bool onCpu;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SWR (LLVM 11.0.1, 256 bits)", true},
      {"GDI Generic", true},
      {"Apple Software Renderer", true},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Mesa)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rasterizesOnCpu(c.glRenderer), c.onCpu) << c.glRenderer;
}

constexpr uint32_t bg1 = 0xf0f0f0ff;

class PlayBandFrames : public testing::fontTest {
 protected:
  void SetUp() override {
    auto p = newPrinter(font_, SDL_Color{0x10, 0x10, 0x10, 0xff});
    ASSERT_TRUE(p.ok());
    prn = *p;
    ed.song = s.get();
    ed.printer = &prn;
    ed.style = {rgba::fromU32(bg1), rgba::fromU32(0xe0e0e0ff), rgba::fromU32(0x10101040), rgba::fromU32(0x10101010),
                6};
    ed.computeSizes(prn.cell.w, prn.cell.h);
    // Events on and off the division (drawn faint) at ticks that put their texts
    // across the band's edges by any number of rows, and a selection across the band's way.
    for (int64_t t = 0; t < 960 * 40; t += 47)
      s->Tracks[static_cast<size_t>(t % 4)]->Events.push_back({.Tick = t, .uiString = "g|_" + std::to_string(t)});
    ed.cursorTrackClick = 1;
    ed.cursorTrackDrag = 2;
    ed.cursorTickClick = 960;
    ed.cursorTickDrag = 960 * 3;
  }
  void TearDown() override { prn.destroy(); }

  void drawWhole(canvas& c, int64_t play) {
    c.clear(bg1);
    ed.draw(c.renderer, area, play);
  }

  rect area{0, 30, 640, 400};
  std::unique_ptr<song> s = newSong();
  printer prn;
  patternEditor ed;
};

// Drawing only the rows the band left and reached over the last frame gives
// the pixels of a whole frame, wherever the band goes: by a row, by less than
// its height, far, in and out of the body at either edge, or from nowhere.
TEST_F(PlayBandFrames, RedrawingTheBandRowsGivesTheWholeFrame) {
  const int64_t quarter = 240, noBand = -100000;
  const int64_t bottomTick = int64_t{area.h - ed.headerHeight} * 960 / ed.beatHeight;
  struct {
    int32_t scrollY;
    int64_t from, to;
  } moves[] = {
      {0, 0, quarter},
      {0, quarter, quarter + 100},
      {0, quarter + 100, quarter},
      {0, 960, 960 * 5},
      {0, noBand, 480},
      {0, 480, noBand},
      {0, noBand, noBand},
      {0, bottomTick - quarter, bottomTick + 10},
      {ed.beatHeight / 3, 0, quarter},
      {ed.beatHeight / 3, 960, 0},
  };
  canvas c(area.w, area.y + area.h + 20);  // one renderer: the glyph atlas belongs to it
  SDL_Rect all{0, 0, c.surface->w, c.surface->h};
  for (const auto& m : moves) {
    ed.scrollY = m.scrollY;
    drawWhole(c, m.from);
    auto rows = redrawPlayBands(c.renderer, ed, area, m.to, rgba::fromU32(bg1));
    auto partial = c.snapshot();
    drawWhole(c, m.to);
    EXPECT_TRUE(c.sameRegion(partial, all)) << "scroll " << m.scrollY << ", " << m.from << " to " << m.to;
    // Only rows of the body are drawn again, and none when the band stays off it.
    for (const SDL_Rect& r : rows) {
      EXPECT_GE(r.y, area.y + ed.headerHeight);
      EXPECT_LE(r.y + r.h, area.y + area.h);
    }
    if (m.from == noBand && m.to == noBand) {
      EXPECT_TRUE(rows.empty());
    }
  }
  // Bands that overlap are drawn once.
  drawWhole(c, quarter);
  EXPECT_EQ(redrawPlayBands(c.renderer, ed, area, quarter + 100, rgba::fromU32(bg1)).size(), 1u);
}

}  // namespace
}  // namespace orel
