// Rendered time: onsets at their ideal time through the tempo changes of every
// output, within one synthesis block.

#include <gtest/gtest.h>

#include <cmath>

#include "audio/render.h"
#include "audio/sound_measure.h"
#include "playback/playback_test_util.h"
#include "support/test_support.h"

namespace orel::testing {
namespace {

const char* smallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int rate = 48000;
constexpr int64_t beat = ticksPerBeat;
constexpr uint8_t woodBlock = 76;
constexpr double threshold = 1e-3;

// Frames from a note-on to the first frame above the threshold, on a fresh synthesizer.
int64_t attackFrames() {
  auto s = synth::open({smallFont, 0.5, rate, false});
  if (s.failed()) {
    ADD_FAILURE() << s.err().text;
    return 0;
  }
  std::vector<uint8_t> on{0x99, woodBlock, 127};
  (*s)->send(on.data(), on.size());
  std::vector<float> stereo(2 * rate / 10);
  (*s)->render(stereo.data(), rate / 10);
  std::vector<double> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); i++) mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
  return onsetAfter(mono, 0, threshold);
}

TEST(RenderedTime, OnsetsFollowTheTempoChangesOfEveryOutput) {
  auto s = newSong();
  s->Tracks.clear();
  add(*s, 1, ev(0, midiOutputEvent, 0, 1));
  // 120 BPM to beat 2, then 90 (set on output 1), 3:2 of that from beat 4 (on output 0),
  // 200 from beat 8 (output 1).
  add(*s, 1, ev(2 * beat, tempoChangeEvent, 90));
  add(*s, 0, ev(4 * beat, tempoChangeEvent, 0, 3, 2));
  add(*s, 1, ev(8 * beat, tempoChangeEvent, 200));
  struct hit {
    int track;
    int64_t tick;
    double seconds;  // worked out by hand from the tempos above
  };
  const std::vector<hit> hits = {
      {0, 0, 0},
      {1, 3 * beat, 1.0 + 60.0 / 90},
      {0, 5 * beat, 1.0 + 2 * 60.0 / 90 + 60.0 / 135},
      {1, 13 * beat / 2, 1.0 + 2 * 60.0 / 90 + 2.5 * 60.0 / 135},
      {0, 9 * beat, 1.0 + 2 * 60.0 / 90 + 4 * 60.0 / 135 + 60.0 / 200},
      {1, 45 * beat / 4, 1.0 + 2 * 60.0 / 90 + 4 * 60.0 / 135 + 3.25 * 60.0 / 200},
  };
  for (const hit& h : hits) add(*s, h.track, ev(h.tick, drumNoteEvent, 0, woodBlock, 127));
  s->renumberTracks();

  std::string path = makeTempDir() + "/onsets.flac";
  error e = renderSong(*s, path, {smallFont, 0.5, rate, false});
  ASSERT_TRUE(e.ok()) << e.text;
  sound out = readSound(path);
  ASSERT_EQ(out.rate, rate);
  const int64_t attack = attackFrames();
  double previous = -1;
  for (const hit& h : hits) {
    int64_t ideal = std::llround(h.seconds * rate);
    // Sought from halfway after the hit before, by when that one has died away.
    int64_t onset = onsetAfter(out.mono, std::llround((previous + h.seconds) / 2 * rate), threshold);
    previous = h.seconds;
    ASSERT_GE(onset, 0) << "no onset for tick " << h.tick;
    // FluidSynth starts a note at the first 64-frame block boundary at or after it.
    EXPECT_GE(onset - attack, ideal) << "tick " << h.tick;
    EXPECT_LT(onset - attack, ideal + 64) << "tick " << h.tick;
  }
}

// What is rendered is what is heard: a muted track's hit is left out, the other's stays.
TEST(RenderedTime, TheHitsOfSilentTracksAreLeftOut) {
  auto s = newSong();
  add(*s, 0, ev(0, drumNoteEvent, 0, woodBlock, 127));
  add(*s, 1, ev(2 * beat, drumNoteEvent, 0, woodBlock, 127));
  s->Tracks[0]->Mute = true;
  std::string path = makeTempDir() + "/muted.flac";
  error e = renderSong(*s, path, {smallFont, 0.5, rate, false});
  ASSERT_TRUE(e.ok()) << e.text;
  sound out = readSound(path);
  int64_t onset = onsetAfter(out.mono, 0, threshold);
  EXPECT_GE(onset - attackFrames(), rate) << "the muted hit at 0 s sounds";
  EXPECT_LT(onset - attackFrames(), rate + 64);
}

}  // namespace
}  // namespace orel::testing
