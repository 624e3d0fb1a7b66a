/*
 * Applies settings to process-wide values and checks that mode names match by case: "octaves" is
 * taken, "Octaves" is refused.
 */
#include <gtest/gtest.h>

#include "app/globals.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace orel {
namespace {

TEST(ProcessValues, FromSettings) {
  settings s = testing::builtinSettings();
  EXPECT_TRUE(applyProcessValues(s));
  s.MidiInputChannels = "octaves";
  EXPECT_TRUE(applyProcessValues(s));
  EXPECT_EQ(globals::midiInputChannelMode, midiInputChannels::octaves);
  s.MidiInputChannels = "Octaves";
  // Moved off octaves first, so that a write by the refused call would show.
  globals::midiInputChannelMode = midiInputChannels::ignore;
  EXPECT_FALSE(applyProcessValues(s));
  EXPECT_EQ(globals::midiInputChannelMode, midiInputChannels::ignore);
}

}  // namespace
}  // namespace orel
