// The synthesizer output: the timed message queue, messages played at their frame, idle
// buffers left alone, and a SoundFont replaced while the channels keep their state.

#include <gtest/gtest.h>

#include <numeric>

#include "midi/timed_message_queue.h"
#include "audio/synth_output.h"
#include "audio_test_util.h"

namespace orel {
namespace {

using namespace audiotest;
using clock = std::chrono::steady_clock;

TEST(TimedMessageQueue, KeepsOrderAndBytesAcrossTheWrapAndDropsWhatDoesNotFit) {
  timedMessageQueue q(4096);
  timedMessageQueue::message m;
  int64_t next = 0, expect = 0;
  for (int round = 0; round < 200; ++round) {
    // Records of 1 to 40 bytes, several per round, so the ring wraps many times.
    for (int k = 0; k < 5; ++k, ++next) {
      std::vector<uint8_t> bytes(1 + next % 40, static_cast<uint8_t>(next));
      ASSERT_TRUE(q.push(next, bytes));
    }
    for (int k = 0; k < 5; ++k, ++expect) {
      int64_t at = -1;
      ASSERT_TRUE(q.peekTime(at));
      EXPECT_EQ(at, expect);
      ASSERT_TRUE(q.pop(m));
      ASSERT_EQ(m.size, 1 + expect % 40);
      EXPECT_EQ(m.bytes[m.size - 1], static_cast<uint8_t>(expect));
    }
  }
  EXPECT_FALSE(q.pop(m));
  std::vector<uint8_t> huge(timedMessageQueue::maxMessage + 1);
  EXPECT_FALSE(q.push(0, huge));
  std::vector<uint8_t> big(timedMessageQueue::maxMessage);
  size_t pushed = 0;
  while (q.push(0, big)) ++pushed;
  EXPECT_GE(pushed, 1u);
  EXPECT_EQ(q.dropped(), 2u);
  EXPECT_TRUE(q.pop(m));
  EXPECT_TRUE(q.push(0, big));  // room again once the consumer took one
}

// A fake clock for render(): buffer b of 256 frames starts at b * bufferNs.
constexpr int frames = 256;
constexpr double nsPerFrame = 1e9 / rate;

int64_t frameNs(int64_t frame) { return std::llround(frame * nsPerFrame) + 1'000'000'000; }

clock::time_point at(int64_t frame) { return clock::time_point(std::chrono::nanoseconds(frameNs(frame))); }

std::vector<float> play(synthOutput& o, int buffers, float fill = 0) {
  std::vector<float> out(2 * frames * static_cast<size_t>(buffers), fill);
  for (int b = 0; b < buffers; ++b) o.render(out.data() + 2 * frames * b, frames, frameNs(b * frames), nsPerFrame);
  return out;
}

int onset(const std::vector<float>& v) {
  for (size_t i = 0; i < v.size(); ++i)
    if (std::fabs(v[i]) > 1e-4) return static_cast<int>(i / 2);
  return -1;
}

TEST(SynthOutput, PlaysEachMessageAtItsFrameWithinOneSynthesisBlock) {
  // The sample's own attack, from a note sent before the first frame.
  auto ref = openSmall(false);
  send(*ref, {0xC0, 73});
  send(*ref, {0x90, 69, 100});
  int attack = onset(renderSeconds(*ref, 0.2));
  ASSERT_GE(attack, 0);

  for (int64_t frame : {0, 1, 63, 64, 255, 256, 700, 1000, 2047}) {
    synthOutput o(openSmall(false), smallFont);
    auto& w = o.writer();
    w.setTime(at(-5000));  // long past: plays at once
    w.programChange(73);
    w.setTime(at(frame));
    w.noteOn(69, 100);
    int got = onset(play(o, 16));
    EXPECT_GE(got - attack, frame) << frame;
    EXPECT_LT(got - attack, frame + 64) << frame;
  }
}

TEST(SynthOutput, LeavesTheBufferAloneWhileIdleAndDropsMessagesWithoutASynthesizer) {
  synthOutput o(openSmall(true), smallFont);
  auto out = play(o, 4, 0.25f);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.25f; }));

  synthOutput none(nullptr, smallFont);
  EXPECT_EQ(none.soundFontPath(), "");
  none.writer().noteOn(60, 100);
  out = play(none, 4, 0.25f);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.25f; }));
}

TEST(SynthOutput, StopSilencesHeldNotes) {
  synthOutput o(openSmall(false), smallFont);
  auto& w = o.writer();
  w.programChange(48);  // strings sustain while held
  w.controlChange(64, 127);
  w.noteOn(60, 100);
  play(o, 20);
  w.playbackStopped();
  auto out = play(o, 5 * rate / frames);  // the release ends well within five seconds
  EXPECT_EQ(peak(std::vector<float>(out.end() - 2 * frames, out.end())), 0);
}

TEST(SynthOutput, AReplacedSoundFontKeepsProgramsAndBendRangeOfTheChannels) {
  auto measure = [](bool replace) {
    synthOutput o(openSmall(false), smallFont);
    auto& w = o.writer();
    w.setChannel(2);
    w.programChange(73);
    w.rpn(0, 0, 12, 0);
    w.pitchBend(683);  // +1 semitone of 12
    play(o, 1);
    if (replace) o.replace(openSmall(false), smallFont, std::chrono::milliseconds(0));
    w.noteOn(69, 100);
    auto out = play(o, static_cast<int>(0.7 * rate / frames));
    return frequency(out, 300, 600);
  };
  double before = measure(false), after = measure(true);
  EXPECT_NEAR(1200 * std::log2(after / 440.0), 100, 5) << after;
  EXPECT_NEAR(1200 * std::log2(after / before), 0, 1) << before << " " << after;
}

}  // namespace
}  // namespace orel
