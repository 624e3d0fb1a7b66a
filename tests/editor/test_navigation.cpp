#include <gtest/gtest.h>

#include <cmath>

#include "editor/patedit.h"

namespace orel {
namespace {

// An editor laid out as the default font would give: margin 6, cell 7 x 16.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.song = s.get();
    ed.style.margin = 6;
    ed.computeSizes(7, 16);
    ed.viewport = {0, 20, 1280, 660};
    ed.hasViewport = true;
  }
  std::unique_ptr<song> s = newSong();
  patternEditor ed;
};

TEST_F(Navigation, Geometry) {
  EXPECT_EQ(ed.headerHeight, 12 + 16);
  EXPECT_EQ(ed.beatHeight, 4 * (6 + 16));
  EXPECT_EQ(ed.beatWidth, 12 + 28);
  EXPECT_EQ(ed.trackWidth, 13 * 7 + 6);
}

TEST_F(Navigation, RoundingToTheDivision) {
  ed.division = 4;
  EXPECT_EQ(ed.roundTickToDivision(100), 0);
  EXPECT_EQ(ed.roundTickToDivision(120), 240);  // half away from zero
  EXPECT_EQ(ed.roundTickToDivision(240), 240);
  ed.division = 3;
  EXPECT_EQ(ed.roundTickToDivision(240), 320);
}

TEST_F(Navigation, MouseSelects) {
  int32_t rowY = ed.viewport.y + ed.headerHeight;  // top of the first row
  int32_t x2 = ed.beatWidth + 2 * ed.trackWidth + 5;
  ed.pointerPressed(x2, rowY + ed.beatHeight / 4 + 2, false);  // second row of track 2
  EXPECT_EQ(ed.cursorTrackClick, 2);
  EXPECT_EQ(ed.cursorTrackDrag, 2);
  EXPECT_EQ(ed.cursorTickClick, 240);
  EXPECT_EQ(ed.cursorTickDrag, 240);

  ed.pointerPressed(ed.beatWidth + 5, rowY + ed.beatHeight + 2, true);  // Shift+click extends
  EXPECT_EQ(ed.cursorTrackClick, 2);
  EXPECT_EQ(ed.cursorTickClick, 240);
  EXPECT_EQ(ed.cursorTrackDrag, 0);
  EXPECT_EQ(ed.cursorTickDrag, 960);

  ed.pointerDragged(5000, rowY, true);  // outside the viewport: ignored
  EXPECT_EQ(ed.cursorTrackDrag, 0);
  ed.pointerDragged(1270, rowY + 1, true);  // beyond the tracks: the last track, above row 0: tick 0
  EXPECT_EQ(ed.cursorTrackDrag, 3);
  EXPECT_EQ(ed.cursorTickDrag, 0);
  ed.pointerDragged(ed.beatWidth + 5, rowY + ed.beatHeight + 2, false);  // not dragging
  EXPECT_EQ(ed.cursorTrackDrag, 3);

  ed.pointerPressed(5, 5, false);  // above the viewport
  EXPECT_EQ(ed.cursorTrackClick, 2);
  ed.pointerPressed(5, ed.viewport.y + 2, false);  // the header row counts; left of tracks is track 0
  EXPECT_EQ(ed.cursorTrackClick, 0);
  EXPECT_EQ(ed.cursorTickClick, 0);
}

TEST_F(Navigation, NoViewportBeforeTheFirstDraw) {
  patternEditor fresh;
  fresh.song = s.get();
  fresh.pointerPressed(100, 100, false);
  fresh.scrollToTick(96000);
  fresh.goToBeat(50);
  EXPECT_EQ(fresh.scrollY, 0);
  EXPECT_EQ(fresh.cursorTickClick, 0);
}

TEST_F(Navigation, Wheel) {
  ed.wheelScrolled(1, false);
  EXPECT_EQ(ed.scrollY, 0);  // clamped at the top
  ed.wheelScrolled(-1, false);
  EXPECT_EQ(ed.scrollY, ed.beatHeight / 2);
  ed.wheelScrolled(-1, true);
  EXPECT_EQ(ed.scrollY, ed.beatHeight / 2 + 2 * ed.beatHeight);
  ed.wheelScrolled(3, false);
  EXPECT_EQ(ed.scrollY, ed.beatHeight);
}

TEST_F(Navigation, CursorMovementClamps) {
  ed.moveCursor(0, -1);
  EXPECT_EQ(ed.cursorTickClick, 0);
  ed.cursorTickDrag = 480;
  ed.moveCursor(0, -1);  // the top corner stays at 0 and the selection shrinks
  EXPECT_EQ(ed.cursorTickClick, 0);
  EXPECT_EQ(ed.cursorTickDrag, 240);
  ed.moveCursor(-1, 0);
  EXPECT_EQ(ed.cursorTrackClick, 0);
  ed.moveCursor(5, 2);
  EXPECT_EQ(ed.cursorTrackClick, 3);
  EXPECT_EQ(ed.cursorTickDrag, 720);

  ed.cursorTickClick = 240;
  ed.cursorTickDrag = 240;
  ed.division = 3;
  ed.fixCursor();
  EXPECT_EQ(ed.cursorTickClick, 320);
}

TEST_F(Navigation, Division) {
  ed.division = 1;
  ed.multiplyDivision(0.5);
  EXPECT_EQ(ed.division, 1);
  ed.addDivision(-1);
  EXPECT_EQ(ed.division, 1);
  ed.multiplyDivision(2);
  EXPECT_EQ(ed.division, 2);
  ed.division = 3;
  ed.multiplyDivision(0.5);
  EXPECT_EQ(ed.division, 2);  // round(1.5) = 2
  ed.division = 960;
  ed.addDivision(1);
  EXPECT_EQ(ed.division, 961);
  for (int i = 0; i < 40; i++) ed.multiplyDivision(2);  // doubling stays a valid division
  EXPECT_GT(ed.division, 961);
  ed.addDivision(1);
  EXPECT_GT(ed.division, 961);
  ed.division = 961;
  ed.moveCursor(0, 5);  // a row step of 0 ticks does not move
  EXPECT_EQ(ed.cursorTickClick, 0);
}

TEST_F(Navigation, Scrolling) {
  ed.goToBeat(1);
  EXPECT_EQ(ed.scrollY, 0);
  ed.goToBeat(11);  // tick 9600
  int32_t want = 9600 * ed.beatHeight / 960 + ed.beatHeight / 4 - ed.viewport.h / 2;
  EXPECT_EQ(ed.scrollY, want);
  EXPECT_EQ(ed.firstTickOnScreen(), static_cast<int64_t>(want) * 960 / ed.beatHeight);
  ed.goToBeat(-3);
  EXPECT_EQ(ed.scrollY, 0);
  // Beats far beyond any song keep the arithmetic in range.
  for (double huge : {1e300, double{INFINITY}, double{NAN}}) {
    ed.goToBeat(huge);
    EXPECT_GE(ed.scrollY, 0) << huge;
    auto [track, tick] = ed.convertMouseCoords(100, 600);
    EXPECT_GE(tick, 0) << huge;
  }
  ed.shiftScrollMult = 1 << 30;
  ed.wheelScrolled(-1000, true);
  EXPECT_GT(ed.scrollY, 0);
  ed.goToBeat(1);
  EXPECT_EQ(ed.cursorTickClick, 0);  // the selection does not move

  ed.scrollY = ed.beatHeight / 2;
  EXPECT_EQ(ed.firstTickOnScreen(), 480);
}

TEST_F(Navigation, ScrollFollowsTheCursor) {
  ed.moveCursor(0, 4 * 40);  // 40 beats down: off the bottom
  int32_t c = 40 * ed.beatHeight;
  EXPECT_EQ(ed.scrollY, c - (ed.viewport.h - ed.headerHeight) / 2 + ed.beatHeight / 8);
  ed.moveCursor(0, -4 * 40);
  EXPECT_EQ(ed.scrollY, 0);

  // Horizontally in whole tracks, only when the moving corner leaves the view.
  auto wide = newSong();
  for (int i = 4; i < 40; i++) wide->Tracks.push_back(newTrack(i));
  ed.song = wide.get();
  ed.moveCursor(12, 0);
  EXPECT_EQ(ed.scrollX, 0);
  ed.moveCursor(1, 0);  // track 13 ends more than a beat column past the right edge
  EXPECT_EQ(ed.scrollX, ed.trackWidth);
  ed.moveCursor(-13, 0);
  EXPECT_EQ(ed.scrollX, 0);
}

TEST_F(Navigation, ResetKeepsTheEntryParameters) {
  ed.scrollX = 10;
  ed.scrollY = 20;
  ed.cursorTrackDrag = 2;
  ed.cursorTickClick = 960;
  ed.division = 8;
  ed.velocity = 50;
  ed.history.setLimit(1000);
  ed.history.record(editAction{.trackShift = trackShift{0, 0, 1}});
  ASSERT_EQ(ed.history.index(), 0);
  ed.reset();
  EXPECT_EQ(ed.scrollX, 0);
  EXPECT_EQ(ed.scrollY, 0);
  EXPECT_EQ(ed.cursorTrackDrag, 0);
  EXPECT_EQ(ed.cursorTickClick, 0);
  EXPECT_EQ(ed.history.index(), -1);
  EXPECT_EQ(ed.division, 8);
  EXPECT_EQ(ed.velocity, 50);
}

}  // namespace
}  // namespace orel
