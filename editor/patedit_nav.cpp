// Geometry, cursor movement, scrolling and the division of the pattern editor.

#include <algorithm>
#include <cmath>

#include "editor/patedit.h"

namespace orel {

namespace {

// Scroll positions and divisions stay far inside 32 bits, whatever is typed or
// pressed, so that the pixel and tick arithmetic never overflows.
constexpr int32_t maxScroll = 1 << 30;
constexpr int maxDivision = 1 << 30;
// Limits the tick goToBeat builds, so that its product with a beat height of up to about 9,200
// pixels still fits 64 bits.
constexpr double maxTick = 1e15;

// Pixel offset of a tick: the product is formed in 64 bits, then taken to 32.
int32_t tickToPixels(int64_t tick, int32_t beatHeight) {
  return static_cast<int32_t>(tick * beatHeight / ticksPerBeat);
}

}  // namespace

// A quarter of beatHeight is exactly one text row (margin plus cell), the row height used for
// scrolling and hit testing. Margin 2 and cells of 8 by 16 give header 20, beat column 36, beat 72
// and track 106.
void patternEditor::computeSizes(int32_t cellW, int32_t cellH) {
  int32_t m = style.margin;
  headerHeight = 2 * m + cellH;
  beatWidth = 2 * m + 4 * cellW;
  beatHeight = 4 * (m + cellH);
  trackWidth = 13 * cellW + m;
}

// The click and drag corners may lie either way round. Both ends are included, so equal corners
// select one track and one row.
selection patternEditor::getSelection() const {
  return {std::min(cursorTrackClick, cursorTrackDrag), std::max(cursorTrackClick, cursorTrackDrag),
          std::min(cursorTickClick, cursorTickDrag), std::max(cursorTickClick, cursorTickDrag)};
}

int64_t patternEditor::roundTickToDivision(int64_t tick) const {
  // Division 4 takes tick 250 to row 1 (1.04), hence tick 240. The division must stay at least 1,
  // as it is a divisor below.
  auto rows = static_cast<int64_t>(std::round(static_cast<double>(tick) * division / 960.0));
  return rows * ticksPerBeat / division;
}

std::pair<int, int64_t> patternEditor::convertMouseCoords(int32_t x, int32_t y) const {
  int trackCount = static_cast<int>(song->Tracks.size());
  int track = trackWidth > 0 ? (x - viewport.x - beatWidth + scrollX) / trackWidth : 0;
  if (x - viewport.x - beatWidth + scrollX < 0) track = 0;
  track = std::clamp(track, 0, std::max(0, trackCount - 1));
  // Half a row is taken off so that a press anywhere in a text row picks that row at division 4.
  // With a 72 pixel beat, 17 pixels into the body gives (17 - 9) * 960 / 72 = 106 ticks, rounded
  // to 0; unshifted, 226 would round to 240.
  int64_t g = beatHeight > 0
                  ? (static_cast<int64_t>(y) + scrollY - viewport.y - headerHeight - beatHeight / 8) * 960 / beatHeight
                  : 0;
  if (g < 0) g = 0;
  return {track, roundTickToDivision(g)};
}

void patternEditor::moveCursor(int trackDelta, int rowDelta) {
  cursorTrackClick += trackDelta;
  cursorTrackDrag += trackDelta;
  int64_t step = static_cast<int64_t>(rowDelta) * (ticksPerBeat / division);
  cursorTickClick += step;
  cursorTickDrag += step;
  // The step is truncated, so the corners must return to the grid: at division 7, tick 822 plus
  // 137 is 959, which becomes 960.
  fixCursor();
  scrollToCursorIfOffscreen();
}

void patternEditor::fixCursor() {
  int last = static_cast<int>(song->Tracks.size()) - 1;
  for (int* t : {&cursorTrackClick, &cursorTrackDrag}) {
    if (*t < 0) *t = 0;
    if (*t > last) *t = last;
  }
  for (int64_t* t : {&cursorTickClick, &cursorTickDrag}) {
    if (*t < 0) *t = 0;
    *t = roundTickToDivision(*t);
  }
}

void patternEditor::scrollToCursorIfOffscreen() {
  if (!hasViewport) return;
  int32_t c = tickToPixels(cursorTickDrag, beatHeight);
  int32_t d = c - scrollY;
  int32_t body = viewport.h - headerHeight;
  // A row outside the body is brought to its middle; one fully inside leaves scrollY alone.
  if (d < 0 || body < d + beatHeight / 4) scrollY = std::clamp(c - body / 2 + beatHeight / 8, 0, maxScroll);
  if (trackWidth > 0) {
    int32_t x = trackWidth * cursorTrackDrag - scrollX;
    while (x < beatWidth) {
      scrollX -= trackWidth;
      x += trackWidth;
    }
    while (viewport.w < x + trackWidth) {
      scrollX += trackWidth;
      x -= trackWidth;
    }
  }
  // The first loop can pass zero: at track 0 with scrollX 0, x is less than beatWidth, so one step
  // makes scrollX negative.
  scrollX = std::max(0, scrollX);
}

void patternEditor::scrollToTick(int64_t tick) {
  if (!hasViewport) return;
  int64_t y = tick * beatHeight / ticksPerBeat + beatHeight / 4 - viewport.h / 2;
  scrollY = static_cast<int32_t>(std::clamp<int64_t>(y, 0, maxScroll));
}

// Compares pixel rows with the position last drawn: at 72 pixels a beat, ticks 0 to 13 share a row
// and count as no movement. Before the first draw the answer is true.
bool patternEditor::playPositionMoved(int64_t playPos) const {
  if (!hasViewport || beatHeight <= 0) return true;
  const int64_t limit = INT64_MAX / beatHeight;
  auto row = [&](int64_t tick) { return std::clamp(tick, -limit, limit) * beatHeight / ticksPerBeat; };
  return row(playPos) != row(prevPlayPos);
}

void patternEditor::goToBeat(double beat) {
  // Beats count from 1, so beat 2.5 is tick 1440. Only the view moves, not the cursor.
  double ticks = std::round((beat - 1) * 960);
  auto t = static_cast<int64_t>(std::isnan(ticks) ? 0 : std::clamp(ticks, -maxTick, maxTick));
  t = roundTickToDivision(t);
  if (t < 0) t = 0;
  scrollToTick(t);
}

int64_t patternEditor::firstTickOnScreen() const {
  return beatHeight > 0 ? static_cast<int64_t>(scrollY) * ticksPerBeat / beatHeight : 0;
}

void patternEditor::addDivision(int delta) {
  division = static_cast<int>(std::clamp<int64_t>(int64_t{division} + delta, 1, maxDivision));
  fixCursor();
}

void patternEditor::multiplyDivision(double factor) {
  double rows = std::round(division * factor);
  // Limited while still a double, since converting an out-of-range value or NaN to int is
  // undefined.
  division = static_cast<int>(std::isnan(rows) ? 1 : std::clamp(rows, 1.0, double{maxDivision}));
  fixCursor();
}

void patternEditor::reset() {
  scrollX = scrollY = 0;
  cursorTrackClick = cursorTrackDrag = 0;
  cursorTickClick = cursorTickDrag = 0;
  history.clear();
  endTake();
}

void patternEditor::pointerPressed(int32_t x, int32_t y, bool shiftHeld) {
  if (!hasViewport || !viewport.contains(x, y)) return;
  auto [trackIndex, tick] = convertMouseCoords(x, y);
  cursorTrackDrag = trackIndex;
  cursorTickDrag = tick;
  // With shift the click corner stays, so the selection stretches from it to the pressed cell.
  if (!shiftHeld) {
    cursorTrackClick = trackIndex;
    cursorTickClick = tick;
  }
}

void patternEditor::pointerDragged(int32_t x, int32_t y, bool leftHeld) {
  if (!leftHeld || !hasViewport || !viewport.contains(x, y)) return;
  auto [trackIndex, tick] = convertMouseCoords(x, y);
  cursorTrackDrag = trackIndex;
  cursorTickDrag = tick;
}

void patternEditor::wheelScrolled(int32_t steps, bool shiftHeld) {
  int64_t amount = shiftHeld ? int64_t{shiftScrollMult} * 480 : 480;
  // One wheel step is 480 ticks, half a beat; positive steps scroll towards the start.
  int64_t y = scrollY - amount * steps * beatHeight / 960;
  scrollY = static_cast<int32_t>(std::clamp<int64_t>(y, 0, maxScroll));
}

}  // namespace orel
