#include <gtest/gtest.h>

#include "editor/patedit.h"
#include "support/sdl_canvas.h"

namespace orel {
namespace {

using testing::canvas;

constexpr uint32_t bg1 = 0xf0f0f0ff, beat = 0xe0e0e0ff, playPos = 0x10101008, select = 0x10101010;

class GridDraw : public testing::fontTest {
 protected:
  void SetUp() override {
    auto p = newPrinter(font_, SDL_Color{0x10, 0x10, 0x10, 0xff});
    ASSERT_TRUE(p.ok());
    prn = *p;
    ed.song = s.get();
    ed.printer = &prn;
    ed.style = {rgba::fromU32(bg1), rgba::fromU32(beat), rgba::fromU32(playPos), rgba::fromU32(select), 6};
  }
  void TearDown() override { prn.destroy(); }

  // Draws the editor over the whole canvas the way the main loop does.
  void drawInto(canvas& c, int64_t play = -100000) {
    c.clear(bg1);
    ed.draw(c.renderer, area, play);
  }
  // The colour a blended fill of `color` gives over the background.
  static uint32_t blendOverBg(uint32_t color) {
    canvas c(4, 4);
    c.clear(bg1);
    SDL_SetRenderDrawBlendMode(c.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(c.renderer, color >> 24, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    SDL_RenderFillRect(c.renderer, nullptr);
    return c.pixel(1, 1);
  }
  int32_t trackX(int i) const { return area.x + ed.beatWidth + i * ed.trackWidth - ed.scrollX; }
  int32_t bodyTop() const { return area.y + ed.headerHeight; }

  rect area{0, 0, 1280, 720};
  std::unique_ptr<song> s = newSong();
  printer prn;
  patternEditor ed;
};

TEST_F(GridDraw, HeaderNamesEveryTrackChannel) {
  s->Tracks[2]->Channel = 9;
  canvas c(1280, 720);
  drawInto(c);
  auto drawn = c.snapshot();
  c.clear(bg1);
  const char* labels[] = {"channel 1", "channel 1", "channel 10", "channel 1"};
  for (int i = 0; i < 4; i++) prn.draw(c.renderer, labels[i], trackX(i), area.y + 6);
  EXPECT_TRUE(c.sameRegion(drawn, {0, 0, 1280, ed.headerHeight}));
}

// Names in place of channels, cut to the column; the marks of muted and soloed
// tracks at its end; the tracks that do not sound dimmed.
TEST_F(GridDraw, HeaderShowsNamesMarksAndDimsSilentTracks) {
  s->Tracks[0]->Name = "Lead";
  s->Tracks[1]->Mute = true;
  s->Tracks[2]->Name = "A very long track name";
  s->Tracks[2]->Solo = true;
  canvas c(1280, 720);
  drawInto(c);
  auto drawn = c.snapshot();
  c.clear(bg1);
  const int32_t W = prn.cell.w, y = area.y + 6;
  ASSERT_EQ((ed.trackWidth - 3) / W, 13);  // cells of a column
  prn.drawAlpha(c.renderer, "Lead", trackX(0), y, 128);
  prn.drawAlpha(c.renderer, "channel 1", trackX(1), y, 128);
  prn.draw(c.renderer, "M", trackX(1) + 12 * W, y);
  prn.draw(c.renderer, "A very l...", trackX(2), y);
  prn.draw(c.renderer, "S", trackX(2) + 12 * W, y);
  prn.drawAlpha(c.renderer, "channel 1", trackX(3), y, 128);
  EXPECT_TRUE(c.sameRegion(drawn, {0, 0, 1280, ed.headerHeight}));
}

TEST(TrackHeader, NamesAreCutByCodePointsToTheCellsLeftBesideTheMarks) {
  struct {
    const char* name;
    bool mute, solo;
    int cells;
    const char* label;
    const char* marks;
  } cases[] = {
      {"", false, false, 13, "channel 3", ""},
      {"Thirteen char", false, false, 13, "Thirteen char", ""},
      {"Fourteen chars", false, false, 13, "Fourteen c...", ""},
      {"Twelve chars", true, false, 13, "Twelve c...", "M"},
      {"Bass", true, true, 13, "Bass", "MS"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false, false, 6, "\xc3\xa9\xc3\xa9\xc3\xa9...", ""},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false, false, 6, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", ""},
      {"Bass", false, true, 3, ".", "S"},  // a huge font: what fits
  };
  for (const auto& c : cases) {
    track t;
    t.Channel = 2;
    t.Name = c.name;
    t.Mute = c.mute;
    t.Solo = c.solo;
    trackHeader h = trackHeaderOf(t, c.cells);
    EXPECT_EQ(h.label, c.label) << c.name;
    EXPECT_EQ(h.marks, c.marks) << c.name;
  }
}

TEST_F(GridDraw, BeatNumbersShowTheLastFourDigits) {
  canvas c(1280, 720);
  ed.computeSizes(prn.cell.w, prn.cell.h);
  ed.scrollY = 12344 * ed.beatHeight;  // beat 12345 on the first row
  drawInto(c);
  auto drawn = c.snapshot();
  c.clear(bg1);
  int32_t y = bodyTop(), H = prn.cell.h;
  SDL_SetRenderDrawColor(c.renderer, 0xe0, 0xe0, 0xe0, 0xff);
  SDL_RenderDrawLine(c.renderer, 0, y + 3 + H / 2, 1280, y + 3 + H / 2);
  prn.draw(c.renderer, "2345", 6, y + 3);
  EXPECT_TRUE(c.sameRegion(drawn, {0, y, ed.beatWidth, ed.beatHeight / 4}));
}

TEST_F(GridDraw, OffDivisionEventsAreFaint) {
  for (auto [tick, alpha] : {std::pair<int64_t, uint8_t>{100, 64}, {240, 255}}) {
    s->Tracks[1]->Events = {{.Tick = tick, .Type = noteOnEvent, .uiString = "C-5 100"}};
    canvas c(1280, 720);
    drawInto(c);
    auto drawn = c.snapshot();
    s->Tracks[1]->Events.clear();
    // The reference: the empty grid with the text drawn at the given alpha.
    drawInto(c);
    int32_t y = bodyTop() + static_cast<int32_t>(tick * ed.beatHeight / 960);
    prn.drawAlpha(c.renderer, "C-5 100", trackX(1) + 3, y + 3, alpha);
    EXPECT_TRUE(c.sameRegion(drawn, {0, 0, 1280, 720})) << "tick " << tick;
  }
}

TEST_F(GridDraw, EventsOutsideTheBodyAreNotDrawn) {
  canvas c(1280, 720);
  ed.computeSizes(prn.cell.w, prn.cell.h);
  ed.scrollY = ed.beatHeight;  // tick 0 is now above the body
  drawInto(c);
  auto empty = c.snapshot();
  // Ticks from a file may lie beyond the 32-bit pixel range; they must not wrap into view.
  int64_t wraps = (int64_t{1} << 32) * 960 / ed.beatHeight + 2 * 960;
  s->Tracks[0]->Events = {{.Tick = 0, .uiString = "off"},
                          {.Tick = 960 * 1000, .uiString = "off"},
                          {.Tick = wraps, .uiString = "off"},
                          {.Tick = INT64_MAX, .uiString = "off"},
                          {.Tick = INT64_MIN, .uiString = "off"}};
  drawInto(c);
  EXPECT_TRUE(c.sameRegion(empty, {0, 0, 1280, 720}));
}

// The events a frame shows are found by tick; they must be exactly those, in
// the order, that drawing every event of the track at its place shows, also
// after edits between frames and at any scroll position.
TEST_F(GridDraw, EventsFoundByTickAreThoseAScanOfTheTrackDraws) {
  ed.computeSizes(prn.cell.w, prn.cell.h);
  auto scanned = [&](canvas& c) {  // every event of every track drawn where it falls, in list order
    c.clear(bg1);
    patternEditor blank;
    blank.song = newSong().release();
    blank.printer = &prn;
    blank.style = ed.style;
    blank.scrollY = ed.scrollY;
    blank.cursorTrackClick = ed.cursorTrackClick;
    blank.cursorTrackDrag = ed.cursorTrackDrag;
    blank.cursorTickClick = ed.cursorTickClick;
    blank.cursorTickDrag = ed.cursorTickDrag;
    blank.draw(c.renderer, area, -100000);
    for (int i = 0; i < 4; i++)
      for (const auto& e : s->Tracks[static_cast<size_t>(i)]->Events) {
        int64_t y = bodyTop() + e.Tick * ed.beatHeight / 960 - ed.scrollY;
        if (y < bodyTop() || y >= area.y + area.h) continue;
        prn.drawAlpha(c.renderer, e.uiString, trackX(i) + 3, static_cast<int32_t>(y) + 3,
                      e.Tick == ed.roundTickToDivision(e.Tick) ? 255 : 64);
      }
    delete blank.song;
  };
  // Overlapping texts at nearby ticks, out of order, around both edges of the body.
  for (int64_t t = 0; t < 960 * 40; t += 37)
    s->Tracks[static_cast<size_t>(t % 3)]->Events.push_back({.Tick = (t * 7919) % (960 * 40), .uiString = std::to_string(t)});
  canvas c(1280, 720);  // one renderer: the glyph atlas belongs to it
  for (int32_t scroll : {0, 1, ed.beatHeight / 3, 5 * ed.beatHeight + 7}) {
    ed.scrollY = scroll;
    drawInto(c);
    auto drawn = c.snapshot();
    scanned(c);
    EXPECT_TRUE(c.sameRegion(drawn, {0, 0, 1280, 720})) << "scroll " << scroll;
    // Edits between frames: a note written, events deleted, time inserted.
    ed.cursorTrackClick = ed.cursorTrackDrag = 1;
    ed.cursorTickClick = ed.cursorTickDrag = 960;
    ed.writeEvent({.Tick = 0, .Type = noteOffEvent, .uiString = "written"});
    ed.cursorTrackClick = ed.cursorTrackDrag = 0;
    ed.cursorTickClick = 0;
    ed.cursorTickDrag = 480;
    ed.deleteSelectedEvents();
    editAction shift;
    shift.tickShift = tickShift{2, 2, 960, 333};
    ed.doNewEditAction(shift);
    drawInto(c);
    drawn = c.snapshot();
    scanned(c);
    EXPECT_TRUE(c.sameRegion(drawn, {0, 0, 1280, 720})) << "after edits, scroll " << scroll;
  }
}

TEST_F(GridDraw, SelectionAndPlayPositionAreBlended) {
  ed.cursorTrackClick = 2;
  ed.cursorTrackDrag = 1;
  ed.cursorTickClick = 480;
  ed.cursorTickDrag = 240;
  canvas c(1280, 720);
  drawInto(c, 960 * 4);
  int32_t top = bodyTop() + ed.beatHeight / 4, bottom = top + ed.beatHeight / 4 + ed.beatHeight / 4;
  uint32_t selected = blendOverBg(select);
  EXPECT_EQ(c.pixel(trackX(1) + 1, top + 1), selected);
  EXPECT_EQ(c.pixel(trackX(3) - 1, bottom - 1), selected);
  EXPECT_EQ(c.pixel(trackX(3) + 1, top + 1), bg1);
  EXPECT_EQ(c.pixel(trackX(1) - 1, top + 1), bg1);
  EXPECT_EQ(c.pixel(trackX(1) + 1, bottom), bg1);

  int32_t band = bodyTop() + 4 * ed.beatHeight;
  uint32_t played = blendOverBg(playPos);
  EXPECT_NE(played, bg1);
  EXPECT_EQ(c.pixel(1, band + 1), played);  // across the whole width, beat column included
  EXPECT_EQ(c.pixel(1279, band + 1), played);
  EXPECT_EQ(c.pixel(600, band - 1), bg1);
  EXPECT_EQ(c.pixel(600, band + ed.beatHeight / 4), bg1);
}

// Over a background cleared to colorBg1 the band is filled opaque in the colour
// its blending gave there: the pixels are those of the band blended, in the
// window's pixel formats, for any band colour, under texts (faint ones too), the
// selection and the beat lines, with the band partly under the header, and when
// the colours change between frames.
TEST_F(GridDraw, PlayBandOnThePlainBackgroundIsTheBlendedBand) {
  for (int64_t t = 0; t < 960 * 12; t += 47)
    s->Tracks[static_cast<size_t>(t % 4)]->Events.push_back({.Tick = t, .uiString = "g|_" + std::to_string(t)});
  ed.cursorTrackClick = 1;
  ed.cursorTrackDrag = 2;
  ed.cursorTickClick = 960;
  ed.cursorTickDrag = 960 * 3;
  ed.computeSizes(prn.cell.w, prn.cell.h);
  const int64_t underHeader = -ed.beatHeight / 8 * 960 / ed.beatHeight;
  for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 400, 32, format);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    printer own = prn.fresh();  // what is rendered belongs to one renderer
    ed.printer = &own;
    auto frame = [&](int64_t play, bool onBg1) {
      SDL_SetRenderDrawColor(r, 0xf0, 0xf0, 0xf0, 0xff);
      SDL_RenderClear(r);
      ed.draw(r, {0, 0, 640, 400}, play, onBg1);
      SDL_RenderFlush(r);
      auto* p = static_cast<const uint32_t*>(surface->pixels);
      return std::vector<uint32_t>(p, p + surface->pitch / 4 * surface->h);
    };
    for (uint32_t band : {playPos, 0x10101040u, 0xff000080u, 0x2040a0ffu, 0x00000000u}) {
      ed.style.colorPlayPos = rgba::fromU32(band);
      for (int64_t play : {int64_t{960}, int64_t{960 + 47}, int64_t{960 * 2}, underHeader}) {
        auto blended = frame(play, false);
        EXPECT_EQ(frame(play, true), blended) << format << " " << band << " at " << play;  // read back
        EXPECT_EQ(frame(play, true), blended) << format << " " << band << " at " << play;  // filled
      }
    }
    ed.style.colorPlayPos = rgba::fromU32(playPos);
    own.destroy();
    ed.printer = &prn;
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
  }
}

TEST_F(GridDraw, FollowRecentresOnlyWhenThePlayPositionMoves) {
  canvas c(1280, 720);
  ed.followSong = true;
  drawInto(c, 960 * 100);
  int32_t followed = ed.scrollY;
  EXPECT_GT(followed, 0);
  ed.scrollY = 0;
  drawInto(c, 960 * 100);
  EXPECT_EQ(ed.scrollY, 0);
  drawInto(c, 960 * 101);
  EXPECT_GT(ed.scrollY, followed);
}

}  // namespace
}  // namespace orel
