// Rendered pitch: every note of a rendered song sounds at its exact pitch, measured
// against the same SoundFont's unbent note at the nearest key.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "audio/render.h"
#include "platform/format.h"
#include "audio/sound_measure.h"
#include "playback/playback_test_util.h"
#include "support/test_support.h"
#include "tuning/pitch.h"

namespace orel::testing {
namespace {

const char* smallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int rate = 48000;
constexpr uint8_t flute = 73, piano = 0, velocity = 100;
// 120 BPM: a beat is half a second.
constexpr int64_t beat = ticksPerBeat;
constexpr double secondsPerBeat = 0.5;

synthOptions measuring() { return {smallFont, 0.5, rate, false}; }

double pitchOf(const char* text) {
  auto p = parsePitch(text, static_cast<const keymap*>(nullptr));
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? (*p)->semitones() : 0;
}

// A note to measure: its pitch and the span of the song in which it sounds so, in beats
// from the song's start, with the beat at which its note-on sounded.
struct heard {
  double pitch;
  double onBeat, fromBeat, toBeat;
};

// The unbent key on a fresh synthesizer, measured over the same span after its note-on.
double referenceHz(uint8_t program, int key, double fromSeconds, double toSeconds) {
  static std::map<std::tuple<int, int, double, double>, double> cache;
  auto id = std::make_tuple(program, key, fromSeconds, toSeconds);
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  auto s = synth::open(measuring());
  if (!s.ok()) {
    ADD_FAILURE() << s.err().text;
    return 0;
  }
  std::vector<uint8_t> pc{0xC0, program}, on{0x90, static_cast<uint8_t>(key), velocity};
  (*s)->send(pc.data(), pc.size());
  (*s)->send(on.data(), on.size());
  std::vector<float> stereo(2 * static_cast<size_t>(toSeconds * rate + 1));
  (*s)->render(stereo.data(), static_cast<int>(stereo.size() / 2));
  std::vector<double> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); i++) mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
  double nominal = 440 * std::exp2((key - 69) / 12.0);
  double hz = measureFrequency(mono, rate, std::lround(fromSeconds * rate), std::lround(toSeconds * rate), nominal);
  return cache[id] = hz;
}

void expectExactPitches(song& s, uint8_t program, const std::vector<heard>& notes, const playerOptions& play = {}) {
  std::string path = makeTempDir() + "/pitches.wav";
  error e = renderSong(s, path, measuring(), play);
  ASSERT_TRUE(e.ok()) << e.text;
  sound out = readSound(path);
  ASSERT_EQ(out.rate, rate);
  for (const heard& n : notes) {
    int key = static_cast<int>(std::lround(n.pitch));
    double from = (n.fromBeat - n.onBeat) * secondsPerBeat, to = (n.toBeat - n.onBeat) * secondsPerBeat;
    double ref = referenceHz(program, key, from, to);
    double expected = ref * std::exp2((n.pitch - key) / 12);
    double got = measureFrequency(out.mono, rate, std::lround(n.fromBeat * secondsPerBeat * rate),
                                  std::lround(n.toBeat * secondsPerBeat * rate), expected);
    EXPECT_NEAR(cents(expected, got), 0, 1.5) << "pitch " << n.pitch << " at beat " << n.fromBeat;
  }
}

void programs(song& s, int tracks, uint8_t program) {
  for (int t = 0; t < tracks; t++) add(s, t, ev(0, programChangeEvent, 0, program));
}

TEST(RenderedPitch, RatiosStepsDecimalsChordsAndBendsSoundExact) {
  auto s = newSong();
  s->Tracks.clear();
  // Track 3 plays virtual channel 1, routed to output 1 before its program is set.
  add(*s, 3, ev(0, midiOutputEvent, 0, 1));
  s->Tracks[3]->Channel = 1;
  programs(*s, 4, flute);
  const double fifth = 60 + pitchOf("3/2"), step = 60 + pitchOf("11\\31"), decimal = 60 + pitchOf("3.86");
  const double bentFrom = 62.3, bentTo = 62.77;
  const double third = 60 + pitchOf("5/4"), seventh = 60 + pitchOf("7/4"), fifth19 = 60 + pitchOf("11\\19");
  add(*s, 0, note(0, fifth, velocity));
  add(*s, 0, note(2 * beat, step, velocity));
  add(*s, 0, note(4 * beat, decimal, velocity));
  add(*s, 0, note(6 * beat, bentFrom, velocity));
  add(*s, 0, ev(8 * beat, pitchBendEvent, bentTo));
  // Three notes at once, each on a channel of its own with its own bend.
  add(*s, 0, note(12 * beat, third, velocity));
  add(*s, 1, note(12 * beat, seventh, velocity));
  add(*s, 2, note(12 * beat, fifth19, velocity));
  // Output 1 has a synthesizer of its own: the same MIDI channel there keeps its own bend.
  const double onOutput1 = 72 + pitchOf("1\\5");
  add(*s, 3, note(12 * beat, onOutput1, velocity));
  for (int t = 0; t < 4; t++) add(*s, t, ev(14 * beat, noteOffEvent));
  s->renumberTracks();
  expectExactPitches(*s, flute,
                     {{fifth, 0, 0.5, 1.9},
                      {step, 2, 2.5, 3.9},
                      {decimal, 4, 4.5, 5.9},
                      {bentFrom, 6, 6.5, 7.9},
                      {bentTo, 6, 8.2, 11.9},
                      {third, 12, 12.5, 13.9},
                      {seventh, 12, 12.5, 13.9},
                      {fifth19, 12, 12.5, 13.9},
                      {onOutput1, 12, 12.5, 13.9}});
}

// In GS and MPE the messages differ (a GS reset first; MPE's member channels and
// manager); the pitches must not.
TEST(RenderedPitch, GsAndMpeSongsSoundExact) {
  for (int mode : {modeGS, modeMPE}) {
    SCOPED_TRACE(midiModeName(mode));
    auto s = newSong();
    s->Tracks.clear();
    s->MidiMode = mode;
    // MPE sends programs to the manager channel, which FluidSynth does not apply to the
    // member channels: the notes sound with the piano there.
    uint8_t program = mode == modeMPE ? piano : flute;
    programs(*s, 2, program);
    const double a = 60 + pitchOf("7/6"), b = 60 + pitchOf("9\\22"), c = 69.37;
    add(*s, 0, note(0, a, velocity));
    add(*s, 0, note(2 * beat, b, velocity));
    add(*s, 1, note(2 * beat, c, velocity));
    add(*s, 0, ev(4 * beat, noteOffEvent));
    add(*s, 1, ev(4 * beat, noteOffEvent));
    s->renumberTracks();
    expectExactPitches(*s, program, {{a, 0, 0.4, 1.9}, {b, 2, 2.4, 3.9}, {c, 2, 2.4, 3.9}});
  }
}

// On an MTS output the synthesizer retunes keys: 24 notes of one virtual channel sound
// together on one MIDI channel, more than the 15 channels could hold on bends.
// (FluidSynth bends a retuned key through its tuning table, by the spacing of the keys
// around it, so pitch-bend events are not measured here.)
TEST(RenderedPitch, MtsSongsSoundExactBeyondFifteenNotes) {
  auto s = newSong();
  s->Tracks.clear();
  programs(*s, 24, flute);
  std::vector<heard> notes;
  // 24 steps of 31-EDO above G4, chosen so that no other note's fundamental comes within
  // 1.5 semitones of a note, nor its second to fourth partial within 0.7.
  const int steps[] = {0, 4, 8, 12, 16, 20, 24, 28, 33, 37, 41, 45, 80, 84, 88, 92, 97, 101, 105, 109, 113, 117, 121, 125};
  for (int t = 0; t < 24; t++) {
    double p = 55 + pitchOf(strprintf("%d\\31", steps[t]).c_str());
    add(*s, t, note(0, p, velocity));
    add(*s, t, ev(3 * beat, noteOffEvent));
    notes.push_back({p, 0, 0.5, 2.9});
  }
  // A later note on a key that the chord retuned to another pitch.
  const double later = 55 + pitchOf("1\\31");
  add(*s, 0, note(4 * beat, later, velocity));
  add(*s, 0, ev(6 * beat, noteOffEvent));
  notes.push_back({later, 4, 4.5, 5.9});
  s->renumberTracks();
  expectExactPitches(*s, flute, notes, {.tunings = {tuningMethod::mts}});
}

}  // namespace
}  // namespace orel::testing
