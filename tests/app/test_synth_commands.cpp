// Choose SoundFont...: the choice is loaded, then written into the settings file with
// every other line kept; a file that is no SoundFont changes nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/midi_ports.h"
#include "app/synth_commands.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "ui/dialog.h"

namespace orel {
namespace {

std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ChooseSoundFont, LoadsTheChoiceAndWritesItKeepingTheOtherLines) {
  std::string dir = testing::makeTempDir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::filesystem::create_directories("config");
  const std::string before = "# my settings\r\nFontSize, 14\r\n";
  std::ofstream("config/settings.csv", std::ios::binary) << before;
  std::ofstream("not-a-font.sf2") << "plain text";

  midiPorts ports;  // no synthesizer output open: the choice is still checked and written
  dialog d;
  dialogChooseSoundFont(d, &ports);
  ASSERT_TRUE(d.targets);
  bool offered = false;
  for (const auto& t : *d.targets) offered |= t.value == "/usr/share/sounds/sf2/TimGM6mb.sf2";
  EXPECT_TRUE(offered) << "the system's SoundFonts are offered";

  testing::answer(d, dir + "/not-a-font.sf2");
  EXPECT_NE(testing::shownMessage(d).find("is not a SoundFont"), std::string::npos) << testing::shownMessage(d);
  EXPECT_EQ(readText("config/settings.csv"), before);

  dialog again;
  dialogChooseSoundFont(again, &ports);
  testing::answer(again, "/usr/share/sounds/sf2/TimGM6mb.sf2");
  EXPECT_EQ(testing::shownMessage(again), "");
  EXPECT_EQ(ports.soundFont, "/usr/share/sounds/sf2/TimGM6mb.sf2");
  EXPECT_EQ(readText("config/settings.csv"), before + "SoundFont, /usr/share/sounds/sf2/TimGM6mb.sf2\r\n");
}

}  // namespace
}  // namespace orel
