// The "Show tuning" panel: where its rulers, ticks and labels go, what the labels
// say, and that the pixels are drawn there; any key closes it.

#include <gtest/gtest.h>

#include "support/sdl_canvas.h"
#include "platform/format.h"
#include "text/printer.h"
#include "tuning/keymap_generators.h"
#include "ui/dialog.h"
#include "ui/tuning_chart.h"

namespace orel {
namespace {

using testing::canvas;

constexpr uint32_t fgColor = 0x101010ff, bgColor = 0xf0f0f0ff, outside = 0x2080c0ff;

class TuningChartDraw : public testing::fontTest {
 protected:
  printer make() {
    auto p = newPrinter(font_, SDL_Color{0x10, 0x10, 0x10, 0xff});
    EXPECT_TRUE(p.ok());
    return *p;
  }
  static theme colours() {
    theme t;
    t.fg = rgba::fromU32(fgColor);
    t.bg1 = rgba::fromU32(bgColor);
    t.margin = 6;
    return t;
  }
};

TEST_F(TuningChartDraw, RulersTicksAndLabelsOfTwelveEdo) {
  auto [km, err] = newKeymap("12edo-trad.csv");
  tuningChart c = newTuningChart(*km);
  canvas cv(800, 600);
  cv.clear(outside);
  printer p = make();
  drawTuningChart(p, cv.renderer, colours(), c);
  auto l = layoutTuningChart(c, 800, 600, p.cell.w, p.cell.h, 6);

  // A panel in the middle, about the size of the dialog, with the window around it untouched.
  EXPECT_EQ(l.box.x + l.box.w / 2, 400);
  EXPECT_EQ(l.box.y + l.box.h / 2, 300);
  EXPECT_EQ(l.box.w, 60 * p.cell.w);
  EXPECT_EQ(l.box.h, 15 * p.cell.h + 24);
  EXPECT_EQ(cv.pixel(l.box.x - 3, l.box.y), outside);
  EXPECT_EQ(cv.pixel(l.box.x - 1, l.box.y), fgColor);  // the border
  EXPECT_EQ(cv.pixel(l.box.x + 1, l.box.y + l.box.h - 2), bgColor);

  // Both rulers run from the root to the period; ticks are where their cents put them.
  const int length = l.rulerBottom - l.rulerTop;
  ASSERT_EQ(l.markY.size(), 12u);
  ASSERT_EQ(l.referenceY.size(), 12u);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(l.markY[i], l.rulerTop + (length * i * 100 + 600) / 1200) << i;
    EXPECT_EQ(l.referenceY[i], l.markY[i]);  // 12-EDO marks its own steps
    EXPECT_EQ(cv.pixel(l.keymapX + 3, l.markY[i]), fgColor) << i;
    EXPECT_EQ(cv.pixel(l.referenceX - 2, l.referenceY[i]), fgColor) << i;
  }
  EXPECT_EQ(cv.pixel(l.keymapX, l.rulerBottom), fgColor);
  EXPECT_EQ(cv.pixel(l.keymapX + 3, (l.markY[0] + l.markY[1]) / 2), bgColor);  // no tick between

  EXPECT_EQ(l.title.text, "Tuning of 12edo-trad, period 1200.00 cents (any key closes)");
  ASSERT_EQ(l.labels.size(), 12u);
  EXPECT_EQ(l.labels[0].text, "Q I 1     C             0.00");
  EXPECT_EQ(l.labels[7].text, "T B       G           700.00");
  EXPECT_EQ(l.referenceLabels[1].text, "C#");
  EXPECT_EQ(l.referenceLabels[1].x + 2 * p.cell.w, l.referenceX - 6);  // right-aligned beside its ruler
  // Texts are drawn where the layout puts them: the label's cells hold ink, and the
  // same label drawn alone on a clean canvas gives the same pixels.
  auto drawn = cv.snapshot();
  cv.clear(bgColor);
  p.draw(cv.renderer, l.labels[7].text, l.labels[7].x, l.labels[7].y);
  SDL_Rect label{l.labels[7].x, l.labels[7].y, static_cast<int>(l.labels[7].text.size()) * p.cell.w, p.cell.h};
  EXPECT_TRUE(cv.sameRegion(drawn, label));
  EXPECT_FALSE(cv.uniformRegion(label, bgColor));
  p.destroy();
}

TEST_F(TuningChartDraw, LabelsThatDoNotFitAreCountedAndNeverOverlap) {
  tuningChart c = newTuningChart(*genEqualDivisionKeymap(41, 12));
  printer p = make();
  for (int height : {200, 400, 1200}) {
    SCOPED_TRACE(height);
    auto l = layoutTuningChart(c, 640, height, p.cell.w, p.cell.h, 6);
    ASSERT_FALSE(l.labels.empty());
    for (size_t i = 1; i < l.labels.size(); i++) EXPECT_GE(l.labels[i].y, l.labels[i - 1].y + p.cell.h);
    EXPECT_LE(l.labels.back().y + p.cell.h, l.box.y + l.box.h);
    EXPECT_GE(l.labels.front().y, l.box.y);
    if (l.labels.size() < 41) {
      EXPECT_EQ(l.labels.back().text, strprintf("... %zu more", 41 - l.labels.size() + 1));
    }
    // Ticks stay exact even where labels are pushed down.
    EXPECT_EQ(l.markY[40], l.rulerTop + static_cast<int>(std::lround((l.rulerBottom - l.rulerTop) * 40 / 41.0)));
  }
  EXPECT_EQ(layoutTuningChart(c, 640, 1200, p.cell.w, p.cell.h, 6).labels.size(), 41u);
  // A window too small for the panel still lays out without a panic.
  auto tiny = layoutTuningChart(c, 10, 10, p.cell.w, p.cell.h, 6);
  EXPECT_EQ(tiny.box.w, 0);
  p.destroy();
}

TEST(TuningChartDialog, AnyKeyClosesIt) {
  dialog d;
  auto [km, err] = newKeymap("12edo-trad.csv");
  for (int32_t key : {int32_t{'a'}, int32_t{13}, int32_t{27}, int32_t{' '}}) {
    d.showChart(newTuningChart(*km));
    EXPECT_TRUE(d.shown);
    EXPECT_EQ(d.mode, chartMode);
    d.keyPressed(key, false);
    EXPECT_FALSE(d.shown) << key;
  }
  d.showChart(newTuningChart(*km));
  d.message("other");  // a new purpose drops the chart
  EXPECT_FALSE(d.chart.has_value());
}

}  // namespace
}  // namespace orel
