#include <gtest/gtest.h>

#include "app/globals.h"
#include "platform/csv.h"
#include "settings/settings.h"

namespace orel {
namespace {

settings builtinSettings() {
  settings s;
  s.applyRecords(*readCSV("config/settings.csv", true), [](const std::string& w) { ADD_FAILURE() << w; });
  return s;
}

TEST(ProcessValues, FromSettings) {
  settings s = builtinSettings();
  EXPECT_TRUE(applyProcessValues(s));
  EXPECT_EQ(globals::margin, 6);
  EXPECT_EQ(globals::colorBg1.r, 0xf0);
  EXPECT_EQ(globals::colorPlayPos.a, 0x08);
  EXPECT_EQ(globals::textColor.r, 0x10);
  s.MidiInputChannels = "octaves";
  EXPECT_TRUE(applyProcessValues(s));
  EXPECT_EQ(globals::midiInputChannelMode, midiInputChannels::octaves);
  s.MidiInputChannels = "Octaves";
  globals::midiInputChannelMode = midiInputChannels::ignore;
  EXPECT_FALSE(applyProcessValues(s));
  EXPECT_EQ(globals::midiInputChannelMode, midiInputChannels::ignore);
}

}  // namespace
}  // namespace orel
