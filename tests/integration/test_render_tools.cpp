// orelune-tool render heard against FluidSynth's own rendering of the file that
// orelune-tool export writes for the same data tree.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio/sound_measure.h"
#include "song/song_file.h"
#include "support/test_support.h"

namespace orel {
namespace {

namespace fs = std::filesystem;
using testing::ev;
using testing::runCommand;

const std::string tool = ORELUNE_TOOL;
const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int rate = 48000;

bool haveFluidsynth() { return runCommand("command -v fluidsynth").status == 0; }

struct renderTool : ::testing::Test {
  std::string dir = testing::makeTempDir();
  void SetUp() override {
    if (!haveFluidsynth()) GTEST_SKIP() << "fluidsynth is not installed (scripts/install-deps.sh --test)";
    fs::create_directories(dir + "/config");
  }
  void TearDown() override { fs::remove_all(dir); }

  void writeSettings(const std::string& text) { std::ofstream(dir + "/config/settings.csv") << text; }
  // The tool run in the data tree.
  testing::commandResult run(const std::string& args) {
    return runCommand("cd '" + dir + "' && ORELUNE_DATA=. " + tool + " " + args);
  }
};

// 24 flute notes on one virtual channel, more than its 15 MIDI channels can hold on bends:
// an MTS output plays them all, each at the pitch FluidSynth gives the exported file.
TEST_F(renderTool, MtsOutputSoundsThePitchesOfItsExportedFile) {
  // Steps of 31-EDO above G3, chosen so that no other note's fundamental comes within
  // 1.5 semitones of a note, nor its second to fourth partial within 0.7.
  const int steps[] = {0, 4, 8, 12, 16, 20, 24, 28, 33, 37, 41, 45, 80, 84, 88, 92, 97, 101, 105, 109, 113, 117, 121, 125};
  auto s = newSong();
  s->Tracks.clear();
  std::vector<double> pitches;
  for (int step : steps) {
    double pitch = 55 + step * 12.0 / 31;
    pitches.push_back(pitch);
    s->Tracks.push_back(std::make_unique<track>());
    auto& events = s->Tracks.back()->Events;
    events.push_back(ev(0, programChangeEvent, 0, 73));
    events.push_back(ev(0, noteOnEvent, pitch, 100));
    events.push_back(ev(6 * ticksPerBeat, noteOffEvent));
  }
  s->renumberTracks();
  ASSERT_TRUE(writeSongFile(*s, dir + "/song.orel").ok());

  writeSettings("MidiOutPortNumber, synth\nMidiOutTuning, bend\n");
  auto bend = run("render song.orel bend.wav --soundfont " + font);
  EXPECT_EQ(bend.status, 1);
  EXPECT_NE(bend.err.find("polyphony limit exceeded by"), std::string::npos) << bend.err;

  writeSettings("MidiOutPortNumber, synth\nMidiOutTuning, mts\n");
  auto mts = run("render song.orel mts.wav --soundfont " + font);
  ASSERT_EQ(mts.status, 0) << mts.err;
  auto exported = run("export song.orel song.mid");
  ASSERT_EQ(exported.status, 0) << exported.err;
  // With FluidSynth's default reverb and chorus, which the render has too: without them
  // the reverb alone moves a measured partial by up to 2 cents.
  auto theirs = runCommand("cd '" + dir + "' && fluidsynth -ni -r 48000 -F fluidsynth.wav " + font + " song.mid");
  ASSERT_EQ(theirs.status, 0) << theirs.err;

  testing::sound ours = testing::readSound(dir + "/mts.wav"), reference = testing::readSound(dir + "/fluidsynth.wav");
  testing::sound bent = testing::readSound(dir + "/bend.wav");
  ASSERT_EQ(ours.rate, rate);
  ASSERT_EQ(reference.rate, rate);
  EXPECT_NE(ours.mono, bent.mono);
  // From a quarter to two and three quarter seconds every note sounds steadily.
  const int64_t from = rate / 4, to = rate * 11 / 4;
  for (double pitch : pitches) {
    double nominal = 440 * std::exp2((pitch - 69) / 12);
    double want = testing::measureFrequency(reference.mono, rate, from, to, nominal, 30);
    double got = testing::measureFrequency(ours.mono, rate, from, to, nominal, 30);
    EXPECT_NEAR(testing::cents(want, got), 0, 0.5) << "pitch " << pitch;
  }
}

}  // namespace
}  // namespace orel
