// Songs exported to MIDI files and imported again: the same notes (tick, pitch
// within the file's resolution, velocity), programs and tempi, on bend and MTS outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "midi/smf_writer.h"
#include "playback/export.h"
#include "playback_test_util.h"
#include "song/midi_import.h"
#include "support/test_support.h"

namespace orel {
namespace {

using testing::add;
using testing::ev;
using testing::note;

struct heardNote {
  int64_t tick;
  double pitch;  // the MIDI key for drums
  int velocity;
  bool drum;
  uint32_t program;
};

// The program of a virtual channel at a tick: its last program event up to it,
// earlier tracks first at one tick (as the player meets them; the test songs
// add their programs before their notes).
uint32_t programAt(const song& s, int channel, int64_t tick, int beforeTrack) {
  int64_t best = -1;
  uint32_t program = 0;
  for (const auto& t : s.Tracks)
    for (const auto& e : t->Events)
      if (e.Type == programChangeEvent && t->Channel == channel &&
          (e.Tick < tick || (e.Tick == tick && t->index <= beforeTrack)) && e.Tick >= best) {
        best = e.Tick;
        program = e.ByteData1 | e.ByteData2 << 8 | e.ByteData3 << 16;
      }
  return program;
}

std::vector<heardNote> notesOf(const song& s) {
  std::vector<heardNote> out;
  for (const auto& t : s.Tracks)
    for (const auto& e : t->Events) {
      if (e.Type == noteOnEvent) out.push_back({e.Tick, e.FloatData, e.ByteData1, false, programAt(s, t->Channel, e.Tick, t->index)});
      if (e.Type == drumNoteEvent) out.push_back({e.Tick, double(e.ByteData1), e.ByteData2, true, 0});
    }
  std::sort(out.begin(), out.end(), [](const heardNote& a, const heardNote& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.drum != b.drum ? b.drum : a.pitch < b.pitch;
  });
  return out;
}

// Tempo changes as the file holds them: microseconds per quarter note, by tick.
std::vector<std::pair<int64_t, uint32_t>> tempiOf(const song& s) {
  std::vector<std::pair<int64_t, const trackEvent*>> changes;
  for (const auto& t : s.Tracks)
    for (const auto& e : t->Events)
      if (e.Type == tempoChangeEvent) changes.push_back({e.Tick, &e});
  std::stable_sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::pair<int64_t, uint32_t>> out;
  double bpm = 120;
  for (auto& [tick, e] : changes) {
    bpm = e->FloatData != 0 ? e->FloatData : bpm * e->ByteData1 / e->ByteData2;
    out.push_back({tick, microsPerQuarter(bpm)});
  }
  return out;
}

// A song of chords, runs and glides in free pitches over two channels, with drums,
// programs with banks and tempo changes (one of them a ratio).
std::unique_ptr<song> randomSong(unsigned seed) {
  std::mt19937 rng(seed);
  auto s = newSong();
  s->Tracks[2]->Channel = 1;
  s->Tracks[3]->Channel = 5;
  add(*s, 0, ev(0, programChangeEvent, 0, 12, 1, 2));
  add(*s, 2, ev(0, programChangeEvent, 0, 40));
  add(*s, 0, ev(3 * 960 + 5, programChangeEvent, 0, 13));
  add(*s, 1, ev(0, tempoChangeEvent, 97.5));
  add(*s, 1, ev(2 * 960, tempoChangeEvent, 0, 3, 2));
  add(*s, 1, ev(5 * 960 + 7, tempoChangeEvent, 61.3));
  std::uniform_real_distribution<double> pitch(30, 100);
  std::uniform_int_distribution<int> velocity(1, 127), gap(1, 700);
  for (int t : {0, 1, 2}) {
    int64_t tick = gap(rng) % 3;
    for (int i = 0; i < 40; i++) {
      add(*s, t, note(tick, pitch(rng), static_cast<uint8_t>(velocity(rng))));
      if (i % 7 == 3) add(*s, t, ev(tick + 100, pitchBendEvent, pitch(rng)));
      tick += gap(rng) + 120;
      if (i % 3 == 0) {
        add(*s, t, ev(tick, noteOffEvent));
        tick += gap(rng);
      }
    }
    add(*s, t, ev(tick, noteOffEvent));
  }
  for (int i = 0; i < 20; i++) add(*s, 3, ev(i * 480, drumNoteEvent, 0, static_cast<uint8_t>(35 + i), 90));
  return s;
}

// The songs of the export tests of one output: a quarter note; a ratio tempo before a
// note; a track name, tempi, an MT-32 reverb and a drum note.
std::vector<std::unique_ptr<song>> exportTestSongs() {
  std::vector<std::unique_ptr<song>> out;
  auto quarter = newSong();
  add(*quarter, 0, note(0, 60));
  add(*quarter, 0, ev(960, noteOffEvent));
  out.push_back(std::move(quarter));
  auto ratio = newSong();
  add(*ratio, 0, ev(0, tempoChangeEvent, 0, 3, 2));
  add(*ratio, 0, note(480, 60));
  add(*ratio, 0, ev(960, noteOffEvent));
  out.push_back(std::move(ratio));
  auto mixed = newSong();
  add(*mixed, 0, ev(0, textEvent, 0, 3, 0, 0, "Lead"));
  add(*mixed, 0, note(0, 60.5));
  add(*mixed, 0, ev(480, tempoChangeEvent, 90.0));
  add(*mixed, 0, ev(960, noteOffEvent));
  add(*mixed, 1, ev(960, tempoChangeEvent, 0, 2, 1));
  add(*mixed, 1, ev(1440, mt32ReverbEvent, 0, 3, 5, 7));
  add(*mixed, 2, ev(1440, drumNoteEvent, 0, 36, 120));
  out.push_back(std::move(mixed));
  return out;
}

std::unique_ptr<song> lastNoteSong() {  // the last event is a note-on: its note-off is at once
  auto s = newSong();
  add(*s, 0, note(0, 60.25));
  add(*s, 1, note(0, 64.5));
  add(*s, 0, note(960, 67.75));
  return s;
}

void expectRoundTrip(song& original, tuningMethod method, const std::string& what) {
  playerOptions options;
  options.tunings = {method};
  auto file = renderSMF(original, 0, options);
  ASSERT_TRUE(file.ok()) << file.err().text;
  ASSERT_EQ(file->polyphonyErrors, 0) << what;
  auto m = importMidi(file->bytes, nullptr);
  ASSERT_TRUE(m.ok()) << m.err().text;
  auto want = notesOf(original), got = notesOf(*m->song);
  ASSERT_EQ(got.size(), want.size()) << what;
  // One bend step of the export's range (24), or the 14-bit fraction of an MTS word.
  double step = method == tuningMethod::mts ? 0.5 / 16384 : 24.0 / 8192;
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].tick, want[i].tick) << what << " note " << i;
    EXPECT_EQ(got[i].drum, want[i].drum) << what << " note " << i;
    EXPECT_NEAR(got[i].pitch, want[i].pitch, step) << what << " note " << i;
    EXPECT_EQ(got[i].velocity, want[i].velocity) << what << " note " << i;
    EXPECT_EQ(got[i].program, want[i].program) << what << " note " << i;
  }
  EXPECT_EQ(tempiOf(*m->song), tempiOf(original)) << what;
}

TEST(MidiRoundTrip, ExportedSongsImportToTheSameNotesProgramsAndTempi) {
  for (auto method : {tuningMethod::bend, tuningMethod::mts}) {
    std::string name = method == tuningMethod::mts ? "mts" : "bend";
    for (unsigned seed : {1u, 2u, 3u}) {
      auto s = randomSong(seed);
      expectRoundTrip(*s, method, name + " song " + std::to_string(seed));
    }
    expectRoundTrip(*lastNoteSong(), method, name + " last note");
    int n = 0;
    for (auto& s : exportTestSongs()) expectRoundTrip(*s, method, name + " export test song " + std::to_string(n++));
  }
}

}  // namespace
}  // namespace orel
