#include <gtest/gtest.h>

#include <cstring>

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
  bandUnder none;  // with no pixels given, nothing is kept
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
    auto rows = redrawPlayBands(c.renderer, ed, area, m.to, rgba::fromU32(bg1), nullptr, none);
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
  EXPECT_EQ(redrawPlayBands(c.renderer, ed, area, quarter + 100, rgba::fromU32(bg1), nullptr, none).size(), 1u);
}

// Following the play position, the body's pixels move with the view and only
// the rows that came into view, the top rows and the band's are drawn again:
// the pixels are a whole frame's, by small steps, back, and from the song's top
// (where the view cannot scroll further up); a jump past the body is drawn whole.
TEST_F(PlayBandFrames, ScrollingTheKeptFrameWithTheViewGivesTheWholeFrame) {
  ed.followSong = true;
  canvas c(area.w, area.y + area.h + 20);
  // Outside the grid the menu bar and the status bar cover what the editor leaves
  // there (a selection reaching above it, texts at the body's bottom).
  SDL_Rect grid{area.x, area.y, area.w, area.h};
  auto scroll = [&](SDL_Rect a, int dy) {
    SDL_RenderFlush(c.renderer);
    scrollPixels(c.surface, a, dy);
    return moved::pixels;
  };
  struct {
    int64_t from, to;
  } moves[] = {{960 * 8, 960 * 8 + 47}, {960 * 8, 960 * 8 + 240}, {960 * 9, 960 * 8 + 100},
               {120, 960 * 6},          {960 * 3, 960 * 4 + 500}, {960 * 9, 960 * 6}};
  for (const auto& m : moves) {
    drawWhole(c, m.from);
    int32_t scrolled = ed.scrollY;
    auto rows = redrawFollowing(c.renderer, ed, area, m.to, rgba::fromU32(bg1), scroll, nullptr, none);
    ASSERT_TRUE(rows.has_value()) << m.from << " to " << m.to;
    auto partial = c.snapshot();
    drawWhole(c, m.to);
    EXPECT_TRUE(c.sameRegion(partial, grid)) << m.from << " to " << m.to;
    EXPECT_NE(ed.scrollY, scrolled) << m.from << " to " << m.to;
  }
  drawWhole(c, 960 * 8);
  int32_t scrolled = ed.scrollY;
  EXPECT_FALSE(redrawFollowing(c.renderer, ed, area, 960 * 30, rgba::fromU32(bg1), scroll, nullptr, none).has_value());
  EXPECT_EQ(ed.scrollY, scrolled);
  // Where the pixels cannot be moved, the frame is drawn whole.
  EXPECT_FALSE(redrawFollowing(c.renderer, ed, area, 960 * 8 + 240, rgba::fromU32(bg1),
                               [](SDL_Rect, int) { return moved::nowhere; }, nullptr, none)
                   .has_value());
  EXPECT_EQ(ed.scrollY, scrolled);
}

// Frame after frame over the kept pixels, the rows the band leaves put back from
// what was under it: every frame has the pixels of a whole one (drawn on a second
// canvas), whether the band moves by a row, by less than its height (also right
// after a whole frame, which keeps nothing), jumps, leaves the body and comes
// back, or is cut by the body's bottom edge; with the view still and following
// the play position.
TEST_F(PlayBandFrames, RowsPutBackFromUnderTheBandGiveTheWholeFrame) {
  const int64_t quarter = 240, noBand = -100000, drawnWhole = INT64_MIN;
  const int64_t bottomTick = int64_t{area.h - ed.headerHeight} * 960 / ed.beatHeight;
  canvas c(area.w, area.y + area.h + 20), whole(area.w, area.y + area.h + 20);
  printer wholePrn = prn.fresh();  // what is rendered belongs to one renderer
  SDL_Rect grid{area.x, area.y, area.w, area.h};
  auto sameAsWhole = [&](int64_t play) {
    SDL_RenderFlush(c.renderer);
    ed.printer = &wholePrn;
    whole.clear(bg1);
    ed.draw(whole.renderer, area, play, true);
    SDL_RenderFlush(whole.renderer);
    ed.printer = &prn;
    return c.sameRegion(whole, grid);
  };
  auto scroll = [&](SDL_Rect a, int dy) {
    SDL_RenderFlush(c.renderer);
    scrollPixels(c.surface, a, dy);
    return moved::pixels;
  };
  std::vector<int64_t> still, following;
  for (int64_t t = 0; t < 960 * 4; t += quarter) still.push_back(t);
  for (int64_t t : {int64_t{960 * 4 + 100}, int64_t{960 * 4 + 200}, drawnWhole, int64_t{960 * 4 + 300},
                    int64_t{960 * 4 + 400}, int64_t{960 * 2},
                    noBand, int64_t{960}, bottomTick - quarter, bottomTick, bottomTick - quarter, noBand, noBand,
                    int64_t{0}, int64_t{quarter}})
    still.push_back(t);
  for (int64_t t = 960 * 8; t < 960 * 10; t += quarter) following.push_back(t);
  for (int64_t t : {int64_t{960 * 10 + 47}, int64_t{960 * 10 + 94}, drawnWhole, int64_t{960 * 10 + 141},
                    int64_t{960 * 10 + 188}, int64_t{960 * 10 + 400}, int64_t{960 * 9}, int64_t{960 * 9 + 240}})
    following.push_back(t);
  for (bool follow : {false, true}) {
    ed.followSong = follow;
    const auto& path = follow ? following : still;
    bandUnder under;
    drawWhole(c, path.front());
    bool keptAny = false;
    for (size_t i = 1; i < path.size(); i++) {
      if (path[i] == drawnWhole) {  // as the main loop draws a frame for an event: over nothing kept
        drawWhole(c, ed.prevPlayPos);
        under.drop();
        continue;
      }
      if (follow)
        ASSERT_TRUE(redrawFollowing(c.renderer, ed, area, path[i], rgba::fromU32(bg1), scroll, c.surface, under))
            << path[i];
      else
        redrawPlayBands(c.renderer, ed, area, path[i], rgba::fromU32(bg1), c.surface, under);
      keptAny = keptAny || under.rows.h > 0;
      EXPECT_TRUE(sameAsWhole(path[i])) << (follow ? "following, " : "still, ") << "to " << path[i];
    }
    EXPECT_TRUE(keptAny);
  }
  wholePrn.destroy();
}

// Following the play position with the picture moved on the screen (as the X
// server moves it) and the pixels drawn from left behind: the rows returned,
// sent to the screen, make it the whole frame, frame after frame.
TEST_F(PlayBandFrames, RowsSentAfterAScrollOnTheScreenGiveTheWholeFrame) {
  ed.followSong = true;
  canvas c(area.w, area.y + area.h + 20), screen(area.w, area.y + area.h + 20), whole(area.w, area.y + area.h + 20);
  printer wholePrn = prn.fresh();  // what is rendered belongs to one renderer
  auto send = [&](SDL_Rect r) {  // as SDL_UpdateWindowSurfaceRects does
    SDL_RenderFlush(c.renderer);
    for (int y = r.y; y < r.y + r.h; y++)
      std::memcpy(static_cast<uint8_t*>(screen.surface->pixels) + y * screen.surface->pitch + r.x * 4,
                  static_cast<const uint8_t*>(c.surface->pixels) + y * c.surface->pitch + r.x * 4,
                  static_cast<size_t>(r.w) * 4);
  };
  auto onScreen = [&](SDL_Rect a, int dy) {
    scrollPixels(screen.surface, a, dy);
    return moved::screen;
  };
  SDL_Rect grid{area.x, area.y, area.w, area.h};
  bandUnder under;
  drawWhole(c, 960 * 8);
  send({0, 0, c.surface->w, c.surface->h});
  SDL_Surface* pixels = c.surface;  // fresh until the first scroll on the screen
  for (int64_t play : {960 * 8 + 240, 960 * 8 + 480, 960 * 8 + 527, 960 * 8 + 574, 960 * 9 + 400, 960 * 8, 960 * 8 + 1}) {
    auto rows = redrawFollowing(c.renderer, ed, area, play, rgba::fromU32(bg1), onScreen, pixels, under);
    ASSERT_TRUE(rows.has_value()) << play;
    pixels = nullptr;
    for (const SDL_Rect& r : *rows) send(r);
    ed.printer = &wholePrn;
    whole.clear(bg1);
    ed.draw(whole.renderer, area, play, true);
    SDL_RenderFlush(whole.renderer);
    ed.printer = &prn;
    EXPECT_TRUE(screen.sameRegion(whole, grid)) << "to " << play;
  }
  wholePrn.destroy();
}

}  // namespace
}  // namespace orel
