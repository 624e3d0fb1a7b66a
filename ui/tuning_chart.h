#pragma once
// The "Show tuning" panel: two vertical rulers over one period, 12-EDO on the left
// and the keymap's pitches on the right, each keymap pitch labelled with its keys,
// note name and cents. The layout is computed without SDL; drawing is SDL's.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "text/theme.h"
#include "tuning/tuning_chart.h"

struct SDL_Renderer;

namespace orel {

struct printer;

struct chartLabel {
  int32_t x = 0, y = 0;  // top left of the text
  std::string text;
};

struct tuningChartLayout {
  rect box;
  chartLabel title;
  int32_t rulerTop = 0, rulerBottom = 0;  // the root at the top, the period at the bottom
  int32_t referenceX = 0, keymapX = 0;    // the two rulers
  std::vector<int32_t> referenceY;        // one tick per 12-EDO step
  std::vector<chartLabel> referenceLabels;
  std::vector<int32_t> markY;             // one tick per keymap pitch
  // One per mark that has room, in order; a last "... N more" when some have none.
  std::vector<chartLabel> labels;
};

tuningChartLayout layoutTuningChart(const tuningChart& c, int32_t viewW, int32_t viewH, int32_t cellW, int32_t cellH,
                                    int32_t margin);

// Draws the panel in the middle of the renderer's viewport.
void drawTuningChart(printer& p, SDL_Renderer* r, const theme& t, const tuningChart& c);

}  // namespace orel
