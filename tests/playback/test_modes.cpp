// System messages of the MIDI modes, mode events, the reverb event and mode cycling.

#include <gtest/gtest.h>

#include <limits>

#include "playback/player.h"
#include "playback/system_messages.h"
#include "playback_test_util.h"

namespace orel {
namespace {

using testing::add;
using testing::ev;
using testing::hex;
using testing::hexAll;
using strings = std::vector<std::string>;

// The six control changes of RPN 0,0 with the given semitones on every channel.
strings bendRange(int semitones) {
  // The result is 96 messages, channel by channel, in the order the player sends them; comparisons
  // with it are order-sensitive. The last two select RPN 127,127, the null parameter, so that a
  // later data entry can't alter the range.
  strings out;
  for (int c = 0; c < 16; c++)
    for (auto [n, v] : {std::pair{101, 0}, {100, 0}, {6, semitones}, {38, 0}, {101, 127}, {100, 127}})
      out.push_back(hex({static_cast<uint8_t>(0xB0 | c), static_cast<uint8_t>(n), static_cast<uint8_t>(v)}));
  return out;
}

// The first list is taken by value and extended, so the caller's own list stays as it was unless
// the result is assigned back to it.
strings concat(strings a, const strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fields other than the type keep their defaults; tests that play an event fill in the event
// afterwards.
playerSignal signalOf(playerSignalType t) {
  playerSignal s;
  s.typ = t;
  return s;
}

// The checksum is what is missing to the next multiple of 128. The first body sums to 52, and 128
// - 52 = 76 = 0x4C. A sum of 0 must give 0, since 128 doesn't fit in a seven-bit data byte.
TEST(RolandChecksum, MakesTheSumAMultipleOf128) {
  const uint8_t reserve[] = {0x10, 0x00, 0x04, 3, 3, 3, 3, 3, 3, 3, 3, 8};
  EXPECT_EQ(calcRolandChecksum(reserve), 0x4C);
  const uint8_t zero[] = {0x00, 0x00};
  EXPECT_EQ(calcRolandChecksum(zero), 0);
  const uint8_t reverb[] = {0x10, 0x00, 0x01, 0x00};
  EXPECT_EQ(calcRolandChecksum(reverb), 0x6F);
}

TEST(SystemOn, MessagesOfEveryMode) {
  struct row {
    int64_t mode;
    strings messages;
  };
  // MPE has no exclusive message here: it is RPN 0,6 with the value 15, the number of member
  // channels. Modes outside the known five send nothing.
  const row rows[] = {
      {modeGM, {"F0 7E 7F 09 01 F7"}},
      {modeGS, {"F0 41 10 42 12 40 00 7F 00 41 F7"}},
      {modeXG, {"F0 43 10 4C 00 00 7E 00 F7"}},
      {modeMT32, {"F0 41 10 16 12 7F 01 F7", "F0 41 10 16 12 10 00 04 03 03 03 03 03 03 03 03 08 4C F7"}},
      {modeMPE, {"B0 65 00", "B0 64 06", "B0 06 0F", "B0 26 00", "B0 65 7F", "B0 64 7F"}},
      {7, {}},
      {-1, {}},
  };
  for (const auto& r : rows) {
    recordingWriter w;
    // The writer starts on another channel to show that the MPE messages select channel 1 (status
    // B0) themselves.
    w.setChannel(5);
    sendSystemOn(w, r.mode);
    EXPECT_EQ(hexAll(w.messages()), r.messages) << "mode " << r.mode;
  }
}

TEST(SystemOn, SendSystemOnInGsModeResetsEveryOutputThenSendsTheBendRange) {
  auto s = newSong();
  s->MidiMode = modeGS;
  recordingWriter a, b;
  auto p = newPlayer(*s, {&a, &b}, false);
  // A program that differs from the default makes the reset of the virtual channels visible below.
  p->virtChannels[3].program = 9;
  // The two signals are separate steps: the system message must come first, because a reset of the
  // device may also undo a bend range set before it.
  p->handle(signalOf(signalSystemOn));
  p->handle(signalOf(signalBendRPN));
  strings expected = concat({"F0 41 10 42 12 40 00 7F 00 41 F7"}, bendRange(24));
  EXPECT_EQ(hexAll(a.messages()), expected);
  EXPECT_EQ(hexAll(b.messages()), expected);
  EXPECT_EQ(p->virtChannels[3].program, 0u);
  EXPECT_EQ(p->virtChannels[3].midiMode, modeGS);
}

TEST(SystemOn, TheBendRangeIsThePlayersOption) {
  auto s = newSong();
  recordingWriter out;
  // Without this option the player uses 24 semitones, as the other tests here expect.
  auto p = newPlayer(*s, {&out}, false, {.pitchBendSemitones = 2});
  p->handle(signalOf(signalBendRPN));
  EXPECT_EQ(hexAll(out.messages()), bendRange(2));
}

TEST(ModeEvent, Mt32OnAnOutputResetsItAndTheVirtualChannelsRoutedThere) {
  auto s = newSong();
  recordingWriter out;
  auto p = newPlayer(*s, {&out}, false);
  // This leftover value must be gone after the mode event, which shows that the virtual channel
  // was replaced by a fresh state.
  p->virtChannels[0].controllers[1] = 99;
  playerSignal sig = signalOf(signalPlayEvent);
  sig.event = ev(0, midiModeEvent, 0, modeMT32);
  p->handle(sig);
  strings expected = concat({"F0 41 10 16 12 7F 01 F7", "F0 41 10 16 12 10 00 04 03 03 03 03 03 03 03 03 08 4C F7"},
                            bendRange(12));
  EXPECT_EQ(hexAll(out.messages()), expected);
  EXPECT_EQ(p->virtChannels[1].program, 68u);
  EXPECT_EQ(p->virtChannels[1].controllers[10], 48);
  EXPECT_EQ(p->virtChannels[0].controllers[1], 0);
  EXPECT_EQ(p->outputs[0].midiMode, modeMT32);
  EXPECT_EQ(s->MidiMode, modeGM);  // the song's mode stays
}

TEST(ModeEvent, OnlyChannelsOfThatOutputChangeAndUnknownModesSendNothingSpecial) {
  auto s = newSong();
  recordingWriter a, b;
  auto p = newPlayer(*s, {&a, &b}, false);
  // The event plays on virtual channel 0, so routing that channel to output 1 makes output 1 the
  // target. Channel 5 is routed there too, while channel 6 stays on output 0 as the control case.
  p->virtChannels[0].output = 1;
  p->virtChannels[5].output = 1;
  p->virtChannels[5].controllers[7] = 1;
  p->virtChannels[6].controllers[7] = 1;
  playerSignal sig = signalOf(signalPlayEvent);
  sig.event = ev(0, midiModeEvent, 0, 9);  // no such mode
  p->handle(sig);
  EXPECT_TRUE(a.messages().empty());
  // Mode 9 has no system message, but the bend range is still sent after the change.
  EXPECT_EQ(hexAll(b.messages()), bendRange(24));
  EXPECT_EQ(p->virtChannels[5].controllers[7], 100);
  // The channel's controllers return to their defaults but its routing is kept; otherwise a mode
  // event would move the channel back to output 0.
  EXPECT_EQ(p->virtChannels[5].output, 1);
  EXPECT_EQ(p->virtChannels[6].controllers[7], 1);
  EXPECT_EQ(p->outputs[1].midiMode, 9);
}

TEST(ReverbEvent, ThreeRolandMessagesWithTheirChecksums) {
  auto s = newSong();
  recordingWriter out;
  auto p = newPlayer(*s, {&out}, false);
  playerSignal sig = signalOf(signalPlayEvent);
  // The three values go to consecutive addresses, 10 00 01 to 10 00 03, in messages of their own.
  // For the first, 0x10 + 1 + 3 = 20, and 128 - 20 = 108 = 0x6C.
  sig.event = ev(0, mt32ReverbEvent, 0, 3, 5, 7);
  p->handle(sig);
  EXPECT_EQ(hexAll(out.messages()), (strings{"F0 41 10 16 12 10 00 01 03 6C F7", "F0 41 10 16 12 10 00 02 05 69 F7",
                                             "F0 41 10 16 12 10 00 03 07 66 F7"}));
  out.clear();
  // Values left out of the event are sent as 0.
  sig.event = ev(0, mt32ReverbEvent);
  p->handle(sig);
  EXPECT_EQ(hex(out.messages()[0]), "F0 41 10 16 12 10 00 01 00 6F F7");
}

TEST(CycleMode, FiveCyclesReturnToTheFirstModeWithASystemOnEach) {
  auto s = newSong();
  recordingWriter out;
  auto p = newPlayer(*s, {&out}, false);
  std::vector<int64_t> modes;
  strings expected;
  // The list starts with GS because the song starts in GM, mode 0, and the first step leads to
  // mode 1. GM comes last, when the cycle wraps.
  const strings ons[] = {{"F0 41 10 42 12 40 00 7F 00 41 F7"},
                         {"F0 43 10 4C 00 00 7E 00 F7"},
                         {"F0 41 10 16 12 7F 01 F7", "F0 41 10 16 12 10 00 04 03 03 03 03 03 03 03 03 08 4C F7"},
                         {"B0 65 00", "B0 64 06", "B0 06 0F", "B0 26 00", "B0 65 7F", "B0 64 7F"},
                         {"F0 7E 7F 09 01 F7"}};
  for (int i = 0; i < 5; i++) {
    p->handle(signalOf(signalCycleMode));
    modes.push_back(s->MidiMode);
    // The output keeps the mode it was created with, so its bend range stays 24.
    expected = concat(concat(expected, ons[i]), bendRange(24));
  }
  EXPECT_EQ(modes, (std::vector<int64_t>{1, 2, 3, 4, 0}));
  EXPECT_EQ(hexAll(out.messages()), expected);
  // The virtual channels follow the song's mode through the cycle, unlike the output, and so end
  // in GM again.
  EXPECT_EQ(p->virtChannels[0].midiMode, modeGM);
}

TEST(CycleMode, AnyModeFromAFileStepsWithoutOverflow) {
  auto s = newSong();
  // Adding 1 to this value as a signed integer would overflow. Powers of two modulo 5 repeat every
  // four steps, so 2^63 leaves the same remainder as 2^3 = 8, which is 3.
  s->MidiMode = std::numeric_limits<int64_t>::max();
  recordingWriter out;
  auto p = newPlayer(*s, {&out}, false);
  p->handle(signalOf(signalCycleMode));
  EXPECT_EQ(s->MidiMode, modeMT32);  // (2^63 - 1 + 1) modulo 5
}

TEST(ResetVirtual, FreshVirtualStatesKeepTheirMode) {
  auto s = newSong();
  recordingWriter out;
  auto p = newPlayer(*s, {&out}, false);
  // The channel is put in XG while the song is in GM, so the test can tell which of the two modes
  // the reset uses. Controller 91 at 40 below is XG's starting value.
  p->virtChannels[2] = newChannelState(modeXG, 2);
  p->virtChannels[2].controllers[1] = 5;
  p->virtChannels[2].releaseLen = 960;
  p->virtChannels[2].output = 3;
  p->handle(signalOf(signalResetVirtual));
  EXPECT_EQ(p->virtChannels[2].controllers[1], 0);
  EXPECT_EQ(p->virtChannels[2].controllers[91], 40);
  EXPECT_EQ(p->virtChannels[2].releaseLen, 0);
  // Here the routing is reset as well, unlike after a mode event.
  EXPECT_EQ(p->virtChannels[2].output, 0);
  // The reset touches just the player's own states; the device hears nothing of it.
  EXPECT_TRUE(out.messages().empty());
}

}  // namespace
}  // namespace orel
