// Notes share a busy channel whose bend and state they need, instead of
// counting a polyphony error; MTS outputs tune keys instead of bending channels.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/files.h"
#include "midi/smf_writer.h"
#include "playback/export.h"
#include "playback/player.h"
#include "playback/system_messages.h"
#include "playback_test_util.h"
#include "song/song_file.h"

namespace orel {
namespace {

using testing::add;
using testing::bendHex;
using testing::ev;
using testing::hexAll;
using testing::note;
using testing::noteOnChannels;

using strings = std::vector<std::string>;

struct sharing : ::testing::Test {
  std::unique_ptr<song> s = newSong();
  recordingWriter out;

  std::unique_ptr<player> playSong(tuningMethod t = tuningMethod::bend) {
    auto p = newPlayer(*s, {&out}, false);
    p->outputs[0].tuning = t;
    playerSignal start;
    start.typ = signalPlayFrom;
    p->handle(start);
    return p;
  }
};

// What a synthesizer would hear: at each note-on, the pitch of its key on its
// channel (the channel's bend, and the key's MTS tuning) and the keys sounding.
struct heard {
  std::vector<double> pitches;
  bool keySoundedTwice = false;
};

heard listen(const std::vector<std::vector<uint8_t>>& ms) {
  heard h;
  std::array<int, 16> bend{};
  std::map<std::pair<int, int>, double> tuned;
  std::map<std::pair<int, int>, int> sounding;
  for (const auto& m : ms) {
    int status = m[0] & 0xF0, c = m[0] & 0x0F;
    if (status == 0xE0) bend[c] = (m[1] | m[2] << 7) - 8192;
    if (m[0] == 0xF0 && m.size() == 12 && m[4] == 0x02) tuned[{m[5], m[7]}] = m[8] + (m[9] << 7 | m[10]) / 16384.0;
    if (status == 0x90) {
      auto k = std::pair{c, static_cast<int>(m[1])};
      if (m[2] == 0) {
        sounding[k]--;
        continue;
      }
      if (sounding[k]++ > 0) h.keySoundedTwice = true;
      double base = tuned.count(k) ? tuned[k] : m[1];
      h.pitches.push_back(base + bend[c] * 24.0 / 8192);
    }
  }
  return h;
}

// 24-EDO has two bend values; once both sound, every further note finds a channel.
TEST_F(sharing, TwentyFourEdoNotesShareTheChannelsOfTheirBend) {
  for (int n : {15, 16, 40}) {
    SCOPED_TRACE(n);
    s = newSong();
    out.clear();
    for (int t = 0; t < n; t++) add(*s, t, note(0, 60 + t * 0.5));
    for (int t = 0; t < n; t++) add(*s, t, ev(960, noteOffEvent));
    auto p = playSong();
    EXPECT_EQ(p->polyErrCount, 0);
    auto h = listen(out.messages());
    ASSERT_EQ(h.pitches.size(), static_cast<size_t>(n));
    for (int t = 0; t < n; t++) EXPECT_NEAR(h.pitches[t], 60 + t * 0.5, 0.01) << t;
    EXPECT_FALSE(h.keySoundedTwice);
    auto ch = noteOnChannels(out.messages());
    EXPECT_EQ(std::count(ch.begin(), ch.end(), 9), 0);
    if (n == 15) {
      // Below the limit nothing changes: one channel per note, each retuned once.
      std::set<int> distinct(ch.begin(), ch.end());
      EXPECT_EQ(distinct.size(), 15u);
      EXPECT_EQ(out.size(), 15u + 7 + 15);  // notes on, seven quarter-tone bends, notes off
    }
  }
}

TEST_F(sharing, ASharedChannelStaysBusyAndNoOneEndsASharersNote) {
  add(*s, 0, ev(0, midiRangeEvent, 0, 0, 1));
  add(*s, 0, note(0, 60));
  add(*s, 1, note(0, 61.5));
  add(*s, 2, note(0, 62));                // shares channel 1 (bend 0) with track 0
  add(*s, 0, ev(10, noteOffEvent));       // ends key 60 only
  add(*s, 0, note(20, 64.5));             // both channels still busy: shares channel 2's bend
  add(*s, 3, note(30, 66.25));            // a third bend: nothing to share, counted as before
  auto p = playSong();
  EXPECT_EQ(hexAll(out.messages()),
            (strings{"90 3C 64", bendHex(1, -170), "91 3E 64", "90 3E 64",  //
                     "90 3C 00",                                          //
                     "91 41 64",                                          //
                     bendHex(0, 85), "90 42 64",                          // re-bends channel 1's sharer, as before
                     "91 41 00", "91 3E 00", "90 3E 00", "90 42 00"}));
  EXPECT_EQ(p->polyErrCount, 1);
}

TEST_F(sharing, MtsNotesShareTheirChannelOnKeysOfTheirOwn) {
  add(*s, 0, note(0, 60.5));
  add(*s, 1, note(0, 60.5));   // key 60 holds a note: the next nearest, 61
  add(*s, 2, note(0, 64));
  add(*s, 0, ev(10, noteOffEvent));
  add(*s, 0, note(20, 60.5));  // key 60 is free and tuned to it: no tuning change
  add(*s, 0, ev(30, pitchBendEvent, 61.5));  // one semitone above the note, bending the channel
  add(*s, 2, note(40, 70.25)); // track 2 ends its note; the new one centres the bend first
  auto p = playSong(tuningMethod::mts);
  EXPECT_EQ(hexAll(out.messages()),
            (strings{"F0 7F 7F 08 02 00 01 3C 3C 40 00 F7", "90 3C 64",  //
                     "F0 7F 7F 08 02 00 01 3D 3C 40 00 F7", "90 3D 64",  //
                     "F0 7F 7F 08 02 00 01 40 40 00 00 F7", "90 40 64",  //
                     "90 3C 00", "90 3C 64", bendHex(0, 341),             //
                     "90 40 00", bendHex(0, 0), "F0 7F 7F 08 02 00 01 46 46 20 00 F7", "90 46 64",  //
                     "90 3C 00", "90 3D 00", "90 46 00"}));
  EXPECT_EQ(p->polyErrCount, 0);
}

TEST_F(sharing, MtsKeysInTheirReleaseKeepTheirPitchAndRangeEnds) {
  add(*s, 0, ev(0, releaseLenEvent, 1.0));
  add(*s, 3, note(0, 72));                   // holds the channel throughout
  add(*s, 0, note(0, 60.5));
  add(*s, 0, ev(10, noteOffEvent));          // key 60 releases until tick 970
  add(*s, 0, note(20, 60.5));                // the same pitch: key 60 again, no tuning change
  add(*s, 0, ev(30, noteOffEvent));
  add(*s, 1, note(40, 60.25));               // another pitch: not the releasing key 60 but 61
  add(*s, 2, note(50, 127.9999));            // the highest word that is not "no change"
  add(*s, 4, note(60, -2));                  // below key 0
  playSong(tuningMethod::mts);
  EXPECT_EQ(hexAll(out.messages()),
            (strings{"F0 7F 7F 08 02 00 01 3C 3C 40 00 F7", "90 3C 64",  //
                     "F0 7F 7F 08 02 00 01 48 48 00 00 F7", "90 48 64", "90 3C 00", "90 3C 64", "90 3C 00",
                     "F0 7F 7F 08 02 00 01 3D 3C 20 00 F7", "90 3D 64",  //
                     "F0 7F 7F 08 02 00 01 7F 7F 7F 7E F7", "90 7F 64",  //
                     "F0 7F 7F 08 02 00 01 00 00 00 00 F7", "90 00 64",  //
                     "90 3D 00", "90 7F 00", "90 48 00", "90 00 00"}));
}

TEST_F(sharing, DrumsMpeAndMt32StayOnBendsOnAnMtsOutput) {
  add(*s, 0, ev(0, midiRangeEvent, 0, 9, 9));
  add(*s, 0, note(0, 60.5));
  add(*s, 1, ev(0, drumNoteEvent, 0, 36, 100));
  add(*s, 0, ev(10, noteOffEvent));
  add(*s, 1, ev(10, noteOffEvent));
  playSong(tuningMethod::mts);
  EXPECT_EQ(hexAll(out.messages()),
            (strings{bendHex(9, -170), "99 3D 64", "99 24 64", "99 3D 00", "99 24 00"}));
  for (int64_t mode : {modeMPE, modeMT32}) {
    SCOPED_TRACE(mode);
    s = newSong();
    s->MidiMode = mode;
    out.clear();
    add(*s, 0, note(0, 60.5));
    playSong(tuningMethod::mts);
    for (const auto& m : out.messages()) EXPECT_NE(m[0], 0xF0);
    EXPECT_EQ(noteOnChannels(out.messages()), std::vector<int>{1});
  }
}

TEST_F(sharing, MtsOutputsSelectATuningProgramPerChannel) {
  auto p = newPlayer(*s, {&out}, false);
  p->outputs[0].tuning = tuningMethod::mts;
  p->broadcastPitchBendRPN();
  auto all = hexAll(out.messages());
  ASSERT_EQ(all.size(), 16u * 6 * 2);
  for (int c = 0; c < 16; c++) {
    strings rpn3(all.begin() + 96 + c * 6, all.begin() + 96 + c * 6 + 6);
    auto cc = [c](int n, int v) { return strprintf("B%X %02X %02X", c, n, v); };
    EXPECT_EQ(rpn3, (strings{cc(101, 0), cc(100, 3), cc(6, c), cc(38, 0), cc(101, 127), cc(100, 127)}));
  }
}

// The file holds what the port gets.
TEST_F(sharing, ExportWritesTheMtsMessagesOfThePort) {
  for (int t = 0; t < 20; t++) add(*s, t, note(t * 10, 60 + t * 0.3));
  for (int t = 0; t < 20; t++) add(*s, t, ev(500, noteOffEvent));
  auto p = newPlayer(*s, {&out}, false);
  p->outputs[0].tuning = tuningMethod::mts;
  p->broadcastPitchBendRPN();
  playerSignal start;
  start.typ = signalPlayFrom;
  p->handle(start);
  std::string dir = testing::makeTempDir();
  ASSERT_TRUE(exportSMF(*s, dir + "/m.mid", nullptr, playerOptions{.tunings = {tuningMethod::mts}}).ok());
  auto data = readFile(dir + "/m.mid");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(data.ok());
  strings inFile;
  for (const auto& e : testing::readSMF(*data).events)
    if (e.bytes[0] != 0xFF) inFile.push_back(testing::hex(e.bytes));
  EXPECT_EQ(inFile, hexAll(out.messages()));
  EXPECT_EQ(std::count_if(inFile.begin(), inFile.end(), [](const std::string& m) { return m.starts_with("F0"); }), 20);
}

// Random songs whose ranges always have a free channel, so sharing changes nothing
// in them. Each moves sounding tracks with one-channel ranges: the channels those
// notes sounded on are free again once they end, and the notes named here, the
// longest silent free channel of their range, take one of them.
TEST(SharingBelowTheLimit, RandomSongsTakeTheLongestSilentFreeChannel) {
  std::string data = testing::sharedTestdataDir();
  if (data.empty()) GTEST_SKIP() << "shared test data not found";
  struct row {
    const char* file;
    int64_t tick;
    int key, channel;
  };
  const row rows[] = {{"random_62121.orel", 5896, 74, 3}, {"random_62035.orel", 14429, 65, 8}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    auto s = newSong();
    ASSERT_TRUE(readSongFile(*s, data + "/allocation/" + r.file).ok());
    // As the export plays it, into a file.
    smfWriter file;
    auto p = newPlayer(*s, {&file}, false, playerOptions{.pitchBendSemitones = 24});
    p->exportOutput = 0;
    p->broadcastPitchBendRPN();
    playerSignal start;
    start.typ = signalPlayFrom;
    p->handle(start);
    file.endOfTrack();
    EXPECT_EQ(p->polyErrCount, 0);
    int found = -1;
    std::map<std::pair<int, int>, int> sounding;
    for (const auto& e : testing::readSMF(file.fileBytes()).events) {
      if ((e.bytes[0] & 0xF0) != 0x90) continue;
      auto k = std::pair{e.bytes[0] & 0x0F, static_cast<int>(e.bytes[1])};
      if (e.bytes[2] > 0) sounding[k]++;
      else if (sounding[k] > 0) sounding[k]--;
      if (e.time == r.tick && e.bytes[1] == r.key && e.bytes[2] > 0) found = e.bytes[0] & 0x0F;
    }
    EXPECT_EQ(found, r.channel);
    for (const auto& [k, n] : sounding) EXPECT_EQ(n, 0) << "key " << k.second << " left on channel " << k.first + 1;
    for (int c = 0; c < 16; c++) EXPECT_EQ(p->outputs[0].channels[c].notesOn, 0) << c;
  }
}

}  // namespace
}  // namespace orel
