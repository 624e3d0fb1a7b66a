// The message encoder, the port writer's note checks, the input decoder and the
// Standard MIDI File writer.

#include <gtest/gtest.h>

#include "midi/midi_decode.h"
#include "midi/smf_writer.h"
#include "playback_test_util.h"

namespace orel {
namespace {

using testing::hex;
using testing::hexAll;

TEST(MidiEncoder, WritesWholeMessagesOnTheCurrentChannelWithDataLimitedTo127) {
  recordingWriter w;
  w.setChannel(3);
  w.noteOn(60, 200);
  w.noteOff(60);
  w.controlChange(7, 100);
  w.programChange(130);
  w.channelPressure(5);
  w.keyPressure(61, 9);
  w.pitchBend(0);
  w.pitchBend(-8192);
  w.pitchBend(8191);
  w.pitchBend(-170);
  w.pitchBend(20000);
  w.setChannel(17);  // only the low four bits count
  w.rpn(0, 0, 24, 0);
  const uint8_t body[] = {0x7E, 0x7F, 0x09, 0x01};
  w.sysex(body);
  EXPECT_EQ(hexAll(w.messages()),
            (std::vector<std::string>{"93 3C 7F", "93 3C 00", "B3 07 64", "C3 7F", "D3 05", "A3 3D 09", "E3 00 40",
                                      "E3 00 00", "E3 7F 7F", "E3 56 3E", "E3 7F 7F", "B1 65 00", "B1 64 00",
                                      "B1 06 18", "B1 26 00", "B1 65 7F", "B1 64 7F", "F0 7E 7F 09 01 F7"}));
}

TEST(PortWriter, SendsNoNoteOnForASoundingKeyAndNoNoteOffForASilentOne) {
  std::vector<std::vector<uint8_t>> sent;
  portWriter w([&](std::span<const uint8_t> m, auto) {
    sent.emplace_back(m.begin(), m.end());
    return error();
  });
  w.setChannel(0);
  w.noteOff(60);      // not sounding: dropped
  w.noteOn(60, 100);  // sent
  w.noteOn(60, 90);   // already sounding on channel 1: dropped
  w.setChannel(1);
  w.noteOn(60, 80);   // another channel: sent
  w.setChannel(0);
  w.noteOff(60);      // sent
  w.noteOff(60);      // dropped
  w.controlChange(1, 2);
  w.noteOn(61, 0);    // velocity 0 is a note-off: nothing sounds, dropped
  EXPECT_EQ(hexAll(sent), (std::vector<std::string>{"90 3C 64", "91 3C 50", "90 3C 00", "B0 01 02"}));
}

TEST(MidiDecoder, KeepsMessagesAndTurnsVelocityZeroIntoNoteOff) {
  struct row {
    std::vector<uint8_t> in;
    std::string out;  // empty: not queued
  };
  const row rows[] = {
      {{0x93, 60, 100}, "93 3C 64"},
      {{0x93, 60, 0}, "83 3C 00"},
      {{0x85, 61, 40}, "85 3D 28"},
      {{0xB0, 1, 2}, "B0 01 02"},
      {{0xC2, 5}, "C2 05"},
      {{0xE0, 0, 0x40}, "E0 00 40"},
      {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, "F0 7E 7F 09 01 F7"},
      {{0xF1, 0x12}, "F1 12"},  // time code passes
      {{0xF8}, ""},             // timing clock
      {{0xFA}, ""},
      {{0xFE}, ""},  // active sensing
      {{0xFF}, ""},
      {{}, ""},
      {{0x3C, 0x40}, ""},        // no status
      {{0x90, 60}, ""},          // truncated
      {{0x90, 0x90, 0x40}, ""},  // status where data belongs
      {{0xF0, 0x01, 0x02}, ""},  // unterminated exclusive
      {{0xC0, 5, 6}, "C0 05"},   // extra bytes dropped
  };
  for (const auto& r : rows) {
    auto got = decodeMidiInput(r.in);
    EXPECT_EQ(got ? hex(*got) : std::string(), r.out) << hex(r.in);
  }
}

TEST(SmfWriter, HeaderRunningStatusDeltasAndMetaEvents) {
  smfWriter w;
  w.setChannel(0);
  w.noteOn(60, 100);  // delta 0
  w.setPendingDelta(960);
  w.noteOff(60);      // delta 960, running status 0x90
  w.noteOn(62, 100);  // delta 0 after the pending delta was taken
  w.tempo(90.0);      // 666,667 us
  w.noteOn(64, 1);    // status again after a meta-event
  w.setPendingDelta(200000);
  const uint8_t body[] = {0x41, 0x10};
  w.sysex(body);
  w.text(3, "Name");
  w.text(12, "x");  // no such type: plain text
  w.setPendingDelta(5);
  w.endOfTrack();  // at the time of the last message
  std::string f = w.fileBytes();
  std::string expectedTrack = std::string("\x00\x90\x3C\x64", 4) + std::string("\x87\x40\x3C\x00", 4) +
                              std::string("\x00\x3E\x64", 3) + std::string("\x00\xFF\x51\x03\x0A\x2C\x2B", 7) +
                              std::string("\x00\x90\x40\x01", 4) + std::string("\x8C\x9A\x40\xF0\x03\x41\x10\xF7", 8) +
                              std::string("\x00\xFF\x03\x04Name", 8) + std::string("\x00\xFF\x01\x01x", 5) +
                              std::string("\x00\xFF\x2F\x00", 4);
  std::string header = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x03\xC0MTrk", 18);
  ASSERT_EQ(f.substr(0, 18), header);
  uint32_t len = static_cast<uint8_t>(f[18]) << 24 | static_cast<uint8_t>(f[19]) << 16 |
                 static_cast<uint8_t>(f[20]) << 8 | static_cast<uint8_t>(f[21]);
  EXPECT_EQ(len, expectedTrack.size());
  EXPECT_EQ(f.substr(22), expectedTrack);
}

TEST(SmfWriter, TempoValuesAndAGapLongerThanADeltaHolds) {
  EXPECT_EQ(microsPerQuarter(90.0), 666667u);
  EXPECT_EQ(microsPerQuarter(180.0), 333333u);
  EXPECT_EQ(microsPerQuarter(120.0), 500000u);
  EXPECT_EQ(microsPerQuarter(0.0), 0xFFFFFFu);  // infinitely slow: the slowest the file can say
  EXPECT_EQ(microsPerQuarter(-5.0), 1u);
  EXPECT_EQ(microsPerQuarter(1e12), 1u);

  smfWriter w;
  w.setPendingDelta(int64_t{0x0FFFFFFF} * 2 + 7);
  w.noteOn(60, 1);
  auto f = testing::readSMF(w.fileBytes());
  ASSERT_TRUE(f.ok);
  ASSERT_FALSE(f.events.empty());
  EXPECT_EQ(f.events.back().time, int64_t{0x0FFFFFFF} * 2 + 7);
  EXPECT_EQ(hex(f.events.back().bytes), "90 3C 01");
}

TEST(SmfWriter, StopsAtItsLimitsAndSaysWhy) {
  smfWriter longSong;
  longSong.setPendingDelta(int64_t{1} << 40);  // the longest a file may be
  longSong.noteOn(60, 1);
  EXPECT_TRUE(longSong.failure().ok());
  size_t size = longSong.fileBytes().size();
  EXPECT_LT(size, 4096u * 7 + 100);
  longSong.setPendingDelta(1);
  EXPECT_TRUE(longSong.noteOff(60).failed());
  EXPECT_EQ(longSong.failure().text, "the song lasts too long for a MIDI file (an event at tick 1099511627777; "
                                     "a file holds at most 1099511627776 ticks, about 18 years at 120 BPM)");
  longSong.endOfTrack();
  EXPECT_EQ(longSong.fileBytes().size(), size);  // nothing more was written

  smfWriter small(size_t{1} << 20);
  std::string text(1000, 'x');
  for (int i = 0; i < 2000 && small.failure().ok(); i++) small.text(1, text);
  EXPECT_EQ(small.failure().text, "the MIDI file would be larger than 1 MiB, the most an export may write");
  EXPECT_LE(small.fileBytes().size(), (size_t{1} << 20) + 22);
}

}  // namespace
}  // namespace orel
