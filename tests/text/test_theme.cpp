/*
 * Checks that newTheme derives margin and colours from the settings it is given, with a packed
 * colour read highest byte first: 0x01020304 becomes {1, 2, 3, 4}.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/test_support.h"
#include "text/theme.h"

namespace orel {
namespace {

TEST(Theme, ColoursAndMarginFromTheSettings) {
  settings s = testing::builtinSettings();
  theme t = newTheme(s);
  EXPECT_EQ(t.margin, 6);
  EXPECT_EQ(t.bg1, (rgba{0xf0, 0xf0, 0xf0, 0xff}));
  EXPECT_EQ(t.playPos.a, 0x08);
  EXPECT_EQ(t.text, t.fg);
  EXPECT_EQ(t.text.r, 0x10);
  s.FontSize = 25;
  s.ColorBg2 = 0x01020304;
  t = newTheme(s);
  EXPECT_EQ(t.margin, 12);
  EXPECT_EQ(t.bg2, (rgba{1, 2, 3, 4}));
}

}  // namespace
}  // namespace orel
