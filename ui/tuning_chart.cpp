/*
 * Computes pixel positions for the tuning panel, which drawTuningChart then draws. The box is
 * sized and centred first, the rulers are placed inside it, and one mapping from cents to height
 * serves the ticks of both. Labels come last, because each starts from its tick's height and the
 * end of the label above.
 */
#include "ui/tuning_chart.h"

#include <algorithm>
#include <cmath>

#include "platform/format.h"

namespace orel {

tuningChartLayout layoutTuningChart(const tuningChart& c, int32_t viewW, int32_t viewH, int32_t cellW, int32_t cellH,
                                    int32_t m) {
  tuningChartLayout l;
  const auto rows = static_cast<int32_t>(std::max(c.marks.size(), c.reference.size()));
  l.box.w = std::max(0, std::min(viewW - 4 * m, 60 * cellW));
  l.box.h = std::max(0, std::min(viewH - 4 * m, (rows + 3) * cellH + 4 * m));
  l.box.x = (viewW - l.box.w) / 2;
  l.box.y = (viewH - l.box.h) / 2;
  l.title = {l.box.x + m, l.box.y + m,
             strprintf("Tuning of %s, period %.2f cents (any key closes)", c.name.c_str(), c.periodCents)};
  l.rulerTop = l.box.y + 2 * m + cellH + cellH / 2;
  // In a very low box the ruler shrinks to length zero instead of turning upside down.
  l.rulerBottom = std::max(l.rulerTop, l.box.y + l.box.h - m - cellH / 2);
  l.referenceX = l.box.x + 2 * m + 2 * cellW;
  l.keymapX = l.referenceX + 2 * cellW;
  const double length = l.rulerBottom - l.rulerTop;
  auto yOf = [&](double cents) {
    // With period 1200 and length 400, 300 cents lands 100 pixels below the top; pitches outside
    // the period stick to the ruler's ends.
    double f = c.periodCents > 0 ? std::clamp(cents / c.periodCents, 0.0, 1.0) : 0;
    return l.rulerTop + static_cast<int32_t>(std::lround(f * length));
  };
  for (const auto& r : c.reference) {
    l.referenceY.push_back(yOf(r.cents));
    l.referenceLabels.push_back(
        {l.referenceX - m - static_cast<int32_t>(r.name.size()) * cellW, l.referenceY.back() - cellH / 2, r.name});
  }
  // Labels sit beside their ticks, pushed down when the one above is in the way.
  const int32_t labelX = l.keymapX + 3 * m;
  const int32_t lastTop = l.box.y + l.box.h - m - cellH;
  // The inner max avoids dividing by zero, the outer one a negative width wrapping to a huge
  // size_t.
  const size_t width = static_cast<size_t>(std::max(0, (l.box.x + l.box.w - m - labelX) / std::max(1, cellW)));
  int32_t next = l.box.y;
  for (size_t i = 0; i < c.marks.size(); i++) {
    const chartMark& k = c.marks[i];
    l.markY.push_back(yOf(k.cents));
    int32_t y = std::max(l.markY.back() - cellH / 2, next);
    // Skips only the label: the tick is already in markY.
    if (y > lastTop) continue;
    // The last row that fits says how many more there are, when some do not fit.
    bool more = y + cellH > lastTop && i + 1 < c.marks.size();
    // The count includes this mark, whose label is replaced: at i = 7 of 10 it says 3.
    std::string text = more ? strprintf("... %zu more", c.marks.size() - i)
                            : strprintf("%-9s %-8s %9.2f", k.keys.c_str(), k.name.c_str(), k.cents);
    if (text.size() > width) text.resize(width);
    l.labels.push_back({labelX, y, text});
    next = y + cellH;
    // Puts next past lastTop so that no later mark adds a label.
    if (more) next = lastTop + 1;
  }
  return l;
}

}  // namespace orel
