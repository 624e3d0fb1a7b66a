// Importing Standard MIDI Files: the messages a file may hold, each way of tuning a
// note, the layout over tracks, and the bad files, each named in its message.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/files.h"
#include "song/midi_import.h"
#include "support/smf_builder.h"
#include "support/test_support.h"

namespace orel {
namespace {

using testing::smfBytes;
using testing::smfTrack;
using namespace std::string_literals;

midiImport imported(const std::string& bytes, midiImportOptions o = {}) {
  auto m = importMidi(bytes, nullptr, o);
  EXPECT_TRUE(m.ok()) << m.err().text;
  if (m.failed()) return {};
  return std::move(*m);
}

// Every event of a kind with its track, in tick order, then track order.
struct found {
  int track;
  trackEvent e;
};
std::vector<found> eventsOf(const song& s, trackEventType type) {
  std::vector<found> out;
  for (const auto& t : s.Tracks)
    for (const auto& e : t->Events)
      if (e.Type == type) out.push_back({t->index, e});
  std::stable_sort(out.begin(), out.end(), [](const found& a, const found& b) { return a.e.Tick < b.e.Tick; });
  return out;
}

TEST(MidiImport, MessageKindsOfAFormatOneFile) {
  smfTrack conductor, lead;
  conductor.meta(0, 0x51, std::string("\x07\xA1\x20", 3))  // 500,000 us: 120 BPM
      .meta(0, 0x06, "Verse")
      .meta(480, 0x51, std::string("\x0A\x2C\x2B", 3))  // 666,667 us: 90 BPM
      .meta(0, 0x2F, "");
  lead.meta(0, 0x21, "\x01")  // port 1
      .meta(0, 0x03, "Lead")
      .meta(0, 0x05, "Caf\xE9")  // Latin-1
      .sysex(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41})  // GS reset
      .sysex(0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01})  // an XG effect: dropped
      .at(0, {0xB1, 0, 2})
      .at(0, {0xB1, 32, 3})
      .at(0, {0xC1, 40})
      .at(0, {0xB1, 7, 90})
      .at(0, {0x91, 60, 100})
      .at(0, {64, 80})  // running status
      .at(240, {0xA1, 60, 33})
      .at(0, {0xD1, 20})
      .at(240, {0x81, 60, 0})
      .at(0, {0x91, 64, 0})  // a note-on of velocity 0 ends the note
      .at(0, {0x99, 36, 110})
      .at(0, {0xF7, 0x02, 0xF3, 0x01})  // an escape: dropped
      .at(480, {0x89, 36, 0});
  auto m = imported(smfBytes({conductor, lead}, 1, 480));
  const song& s = *m.song;
  EXPECT_EQ(s.MidiMode.load(), modeGS);
  EXPECT_EQ(m.droppedSysex, 2u);
  EXPECT_EQ(m.notes, 3u);

  auto tempi = eventsOf(s, tempoChangeEvent);
  ASSERT_EQ(tempi.size(), 2u);
  EXPECT_EQ(tempi[0].e.FloatData, 120.0);
  EXPECT_EQ(tempi[1].e.Tick, 960);  // 480 ticks at 480 PPQ
  EXPECT_NEAR(tempi[1].e.FloatData, 90.0, 1e-4);
  auto texts = eventsOf(s, textEvent);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].e.ByteData1, 6);
  EXPECT_EQ(texts[0].e.TextData, "Verse");
  EXPECT_EQ(texts[1].e.ByteData1, 3);
  EXPECT_EQ(texts[2].e.TextData, "Caf\u00e9");  // read as UTF-8
  // The track name names the song tracks of the channel its file track plays.
  for (const auto& t : s.Tracks) EXPECT_EQ(t->Name, t->Channel == 1 ? "Lead" : "") << t->index;

  auto programs = eventsOf(s, programChangeEvent);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].e.ByteData1, 40);
  EXPECT_EQ(programs[0].e.ByteData2, 2);
  EXPECT_EQ(programs[0].e.ByteData3, 3);
  EXPECT_EQ(s.Tracks[programs[0].track]->Channel, 1);
  auto ccs = eventsOf(s, controlChangeEvent);
  ASSERT_EQ(ccs.size(), 1u);  // bank selects go into the program
  EXPECT_EQ(ccs[0].e.ByteData1, 7);
  auto outs = eventsOf(s, midiOutputEvent);
  ASSERT_EQ(outs.size(), 2u);  // the port of the file track, for both its channels
  EXPECT_EQ(outs[0].e.ByteData1, 1);
  EXPECT_EQ(outs[1].e.ByteData1, 1);
  EXPECT_EQ(eventsOf(s, channelPressureEvent).size(), 1u);
  auto kp = eventsOf(s, keyPressureEvent);
  ASSERT_EQ(kp.size(), 1u);
  EXPECT_EQ(kp[0].e.Tick, 480);

  auto notes = eventsOf(s, noteOnEvent);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].e.FloatData, 60.0);
  EXPECT_EQ(notes[1].e.ByteData1, 80);
  EXPECT_EQ(kp[0].track, notes[0].track);  // the pressure of the key's own note
  auto drums = eventsOf(s, drumNoteEvent);
  ASSERT_EQ(drums.size(), 1u);
  EXPECT_EQ(drums[0].e.ByteData1, 36);
  EXPECT_EQ(drums[0].e.Tick, 960);
  EXPECT_EQ(s.Tracks[drums[0].track]->Channel, 9);
  // Tracks come by channel: the programs and controllers before the notes.
  EXPECT_LT(programs[0].track, notes[0].track);
  for (const auto& t : s.Tracks) EXPECT_EQ(t->index, &t - &s.Tracks[0]);
}

// The pitch of a note of key 60 after a bend of +4096 (half the range) in each
// bend range set by RPN 0, 0, and with the range left to the file's default.
TEST(MidiImport, BendRangesGiveExactPitches) {
  for (int range : {2, 12, 24, 48}) {
    smfTrack t;
    t.rpn(0, 0, 0, range).at(0, {0xE0, 0, 0x60}).at(0, {0x90, 60, 100}).at(960, {0x80, 60, 0});
    auto m = imported(smfBytes({t}));
    auto notes = eventsOf(*m.song, noteOnEvent);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].e.FloatData, 60 + range / 2.0) << range;
  }
  smfTrack t;
  t.at(0, {0xE0, 0, 0x20}).at(0, {0x90, 60, 100}).at(960, {0x80, 60, 0});  // -4096
  midiImportOptions o;
  o.bendSemitones = 12;
  EXPECT_DOUBLE_EQ(eventsOf(*imported(smfBytes({t})).song, noteOnEvent)[0].e.FloatData, 59.0);
  EXPECT_DOUBLE_EQ(eventsOf(*imported(smfBytes({t}), o).song, noteOnEvent)[0].e.FloatData, 54.0);
}

TEST(MidiImport, TuningStandardMessagesTuneTheirKeys) {
  // Channel 1 plays tuning program 5 (RPN 3): key 60 tuned by a real-time single-note
  // change to 60 + 8192/16384, key 62 by a non-real-time one with bank 0 to 61.25.
  // Channel 2 is tuned by scale/octave: 1-byte (C +10 cents), then 2-byte (D -50 cents, C back to 0).
  smfTrack t;
  t.rpn(0, 0, 3, 5)
      .sysex(0, {0x7F, 0x7F, 0x08, 0x02, 5, 1, 60, 60, 0x40, 0x00})
      .sysex(0, {0x7E, 0x7F, 0x08, 0x07, 0, 5, 1, 62, 61, 0x20, 0x00})
      .sysex(0, {0x7E, 0x7F, 0x08, 0x08, 0, 0, 2, 74, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64});
  t.at(0, {0x90, 60, 100}).at(0, {0x90, 62, 100}).at(0, {0x91, 60, 100});
  std::vector<int> twoByte{0x7F, 0x7F, 0x08, 0x09, 0, 0, 2};
  for (int pc = 0; pc < 12; pc++) {
    int v = pc == 2 ? 4096 : 8192;
    twoByte.push_back(v >> 7), twoByte.push_back(v & 127);
  }
  t.sysex(480, twoByte).at(0, {0x91, 62, 100}).at(0, {0x91, 72, 100});
  // A bulk dump of program 7 (every key a quarter tone up), chosen for channel 3.
  std::vector<int> dump{0x7E, 0x7F, 0x08, 0x01, 7};
  for (int i = 0; i < 16; i++) dump.push_back(' ');
  for (int k = 0; k < 128; k++) dump.push_back(k), dump.push_back(0x20), dump.push_back(0);
  dump.push_back(0);  // checksum
  t.sysex(0, dump).rpn(0, 2, 3, 7).at(0, {0x92, 67, 100}).at(480, {0xB0, 123, 0});
  auto m = imported(smfBytes({t}));
  std::vector<double> pitches;
  for (const auto& n : eventsOf(*m.song, noteOnEvent)) pitches.push_back(n.e.FloatData);
  EXPECT_EQ(pitches, (std::vector<double>{60.5, 61.25, 60.1, 61.5, 72.0, 67.25}));
  EXPECT_EQ(m.droppedSysex, 0u);
}

TEST(MidiImport, ChordsSpreadOverTracksAndGlidesFollowTheirNote) {
  smfTrack t;
  t.at(0, {0x90, 60, 100}).at(0, {0x90, 64, 100}).at(0, {0x90, 67, 100});
  t.at(480, {0xE0, 0, 0x50});  // a bend while the chord sounds: a glide of each note
  t.at(480, {0x80, 64, 0}).at(0, {0x90, 65, 100});  // at one tick the note-off goes first
  t.at(0, {0xE0, 0, 0x40});
  t.at(480, {0x80, 60, 0}).at(0, {0x90, 60, 90}).at(0, {0x90, 60, 80});  // one key twice
  t.at(480, {0x80, 60, 0});  // ends the first of them
  t.at(480, {0x80, 60, 0}).at(0, {0x80, 65, 0}).at(0, {0x80, 67, 0});
  t.at(480, {0x90, 72, 100}).at(0, {0x80, 72, 0});  // a hit: its note-off at its note-on
  t.at(480, {0x90, 72, 100}).at(480, {0x80, 72, 0});
  auto m = imported(smfBytes({t}));
  const song& s = *m.song;
  ASSERT_EQ(s.Tracks.size(), 4u);  // three sound at once, then four
  auto texts = [&](int track) {
    std::vector<std::string> out;
    for (const auto& e : s.Tracks[track]->Events) out.push_back(std::to_string(e.Tick) + " " + e.uiString);
    return out;
  };
  // No note-off where the next note of the track starts.
  EXPECT_EQ(texts(0), (std::vector<std::string>{"0 on 60.00 100", "480 bend 60.50", "960 bend 60.00",
                                                "1440 on 60.00 90", "1920 off", "2880 on 72.00 100",
                                                "2881 off", "3360 on 72.00 100", "3840 off"}));
  EXPECT_EQ(texts(1), (std::vector<std::string>{"0 on 64.00 100", "480 bend 64.50", "960 on 65.00 100",
                                                "2400 off"}));
  EXPECT_EQ(texts(2).back(), "2400 off");
  EXPECT_EQ(texts(3), (std::vector<std::string>{"1440 on 60.00 80", "2400 off"}));
}

TEST(MidiImport, SmpteTimeIsLaidOutAt120Bpm) {
  smfTrack t;
  t.meta(0, 0x51, std::string("\x0F\x42\x40", 3)).at(0, {0x90, 60, 100}).at(1000, {0x80, 60, 0});
  // 25 frames of 40 ticks: 1000 ticks a second, two beats at 120 BPM.
  auto m = imported(smfBytes({t}, 0, (256 - 25) << 8 | 40));
  auto tempi = eventsOf(*m.song, tempoChangeEvent);
  ASSERT_EQ(tempi.size(), 1u);
  EXPECT_EQ(tempi[0].e.FloatData, 120.0);
  auto offs = eventsOf(*m.song, noteOffEvent);
  ASSERT_EQ(offs.size(), 1u);
  EXPECT_EQ(offs[0].e.Tick, 1920);
}

TEST(MidiImport, BadFilesAreNamedAndSayWhatIsWrong) {
  std::string dir = testing::makeTempDir();
  auto header = [](int format, int tracks, int division) { return smfBytes({}, format, division).substr(0, 14).replace(10, 2, testing::be(tracks, 2)); };
  smfTrack noteOn;
  noteOn.at(0, {0x90, 60, 100});
  smfTrack many;
  for (int i = 0; i < 6; i++) many.at(0, {0x90, 60 + i, 100});
  smfTrack ages;  // at one tick a quarter, five of the longest deltas pass 2^40 song ticks
  for (int i = 0; i < 5; i++) ages.at(0x0FFFFFFF, {0x80, 60, 0});
  midiImportOptions small, fewTracks;
  small.limits.events = 5;
  small.limits.tracks = 2;
  fewTracks.limits.tracks = 2;
  struct badFile {
    std::string bytes;
    std::string says;
    midiImportOptions options = {};
  } cases[] = {
      {"RIFF....WAVEfmt ", "not a MIDI file"},
      {"MThd\0\0\0\6\0"s, "truncated in the header chunk"},
      {header(0, 1, 96).replace(4, 4, testing::be(5, 4)), "a header chunk of 5 bytes, fewer than the 6"},
      {header(0, 1, 96) + "MTrk\0\0\0\3\0\x90\x3C"s, "truncated: the track's last event runs past the end of its chunk"},
      {header(0, 1, 96) + "MTrk\0\0\0\x40\0\x90\x3C\x40"s, "past the end of the file"},
      {header(0, 1, 96) + "MTr", "truncated in the chunk header"},
      {header(0, 1, 96) + "MTrk\0\0\0\3\0\x3C\x40"s, "no status before it"},
      {header(0, 1, 96) + "MTrk\0\0\0\7\0\xFF\x01\0\0\x3C\x40"s, "a data byte where a status byte must be"},
      {header(0, 1, 96) + "MTrk\0\0\0\7\x81\x81\x81\x81\x01\x90\x3C"s, "longer than four bytes"},
      {header(0, 1, 96) + "MTrk\0\0\0\7\0\xFF\x51\x03\0\0\0"s, "a tempo of 0"},
      {header(2, 1, 96) + "MTrk\0\0\0\0"s, "format 2"},
      {header(3, 1, 96) + "MTrk\0\0\0\0"s, "unknown format 3"},
      {header(0, 1, 0) + "MTrk\0\0\0\0"s, "a division of 0"},
      {header(0, 1, 0xE928) + "MTrk\0\0\0\0"s, "an SMPTE division of 23 frames per second"},  // -23, 40 a frame
      {header(0, 1, 0xE700) + "MTrk\0\0\0\0"s, "an SMPTE division of 0 ticks per frame"},  // -25, 0 a frame
      {header(0, 1, 96) + "MTrk\0\0\0\3\0\xF3\x01"s, "status byte 0xF3"},
      {header(0, 1, 96) + "MTrk\0\0\0\4\0\x90\x3C\x90"s, "a status byte 0x90 inside a channel message"},
      {smfBytes({ages}, 0, 1), "it lasts longer than a song may"},
      {smfBytes({many}), "more than 5 events", small},
      {smfBytes({noteOn, noteOn, noteOn}), "it has 3 tracks, more than the 2 a song may hold", small},
      {smfBytes({many}, 0), "more than 2 tracks", fewTracks},  // six notes at once need six tracks
  };
  for (const auto& c : cases) {
    std::string path = dir + "/bad.mid";
    ASSERT_TRUE(writeFileAtomic(path, c.bytes).ok());
    auto m = importMidiFile(path, nullptr, c.options, "bad.mid");
    ASSERT_TRUE(m.failed()) << c.says;
    EXPECT_TRUE(m.err().text.starts_with("bad.mid: ")) << m.err().text;
    EXPECT_NE(m.err().text.find(c.says), std::string::npos) << m.err().text;
  }
  EXPECT_EQ(importMidiFile(dir + "/none.mid", nullptr).err().text.find(dir + "/none.mid: "), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orel
