// A render on several threads writes the file a render on one thread writes, byte for
// byte: outputs spread over threads and mixed in order, voices of one synthesizer on
// several threads, and the end found after the last note on all of them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "audio/render.h"
#include "playback/playback_test_util.h"
#include "support/test_support.h"

namespace orel::testing {
namespace {

const char* smallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int64_t beat = ticksPerBeat;

std::string contents(const std::string& path) {
  std::stringstream ss;
  ss << std::ifstream(path, std::ios::binary).rdbuf();
  return ss.str();
}

// Three outputs, each with chords in programs of its own, drums on output 0 and a tempo
// change, a few seconds long so that every thread renders many pieces ahead.
std::unique_ptr<song> threeOutputs() {
  auto s = newSong();
  s->Tracks.clear();
  const uint8_t programs[] = {0, 48, 73, 32, 19, 56};
  for (int t = 0; t < 6; t++) {
    add(*s, t, ev(0, midiOutputEvent, 0, static_cast<uint8_t>(t % 3)));
    add(*s, t, ev(0, programChangeEvent, 0, programs[t]));
    for (int n = 0; n < 10; n++) add(*s, t, note(n * beat / 2 + t * 37, 48 + t * 5 + (n * 7) % 12 + t / 10.0));
    add(*s, t, ev(5 * beat + t * 11, noteOffEvent));
  }
  for (int n = 0; n < 8; n++) add(*s, 0, ev(n * beat / 2, drumNoteEvent, 0, 38, 110));
  add(*s, 1, ev(2 * beat, tempoChangeEvent, 150));
  s->renumberTracks();
  return s;
}

TEST(RenderThreads, EveryNumberOfThreadsWritesTheSameFile) {
  auto s = threeOutputs();
  std::string dir = makeTempDir();
  ASSERT_TRUE(renderSong(*s, dir + "/one.wav", {smallFont, 0.5, 48000, true}, {}, nullptr, 1).ok());
  const std::string one = contents(dir + "/one.wav");
  // 44 bytes of header, 6 bytes a frame: the notes and their decay, well within the tail's limit.
  ASSERT_GT(one.size(), 44u + 6 * 48000 * 3);
  ASSERT_LT(one.size(), 44u + 6 * 48000 * 12);
  // Fewer threads than outputs, as many, and more (each synthesizer on two).
  for (int threads : {2, 3, 6}) {
    renderProgress progress;
    std::vector<int> percents;
    progress.onPercent = [&percents](int p) { percents.push_back(p); };
    std::string path = dir + "/" + std::to_string(threads) + ".wav";
    error e = renderSong(*s, path, {smallFont, 0.5, 48000, true}, {}, &progress, threads);
    ASSERT_TRUE(e.ok()) << e.text;
    EXPECT_TRUE(contents(path) == one) << threads << " threads";
    // Progress rises to 100 as on one thread.
    ASSERT_GT(percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(progress.written);
  }
}

}  // namespace
}  // namespace orel::testing
