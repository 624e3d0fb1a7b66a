/*
 * Gives channels their starting state and chooses where a note goes. A note first looks for a
 * silent channel with pickInactiveChannel; if there is none, findSharableChannel looks for a busy
 * one already set up as the note needs. On outputs where usesMts holds, pickMtsKey then chooses
 * the key to retune. Nothing here sends messages or changes the states passed in, so the caller
 * must update them.
 */
#include "playback/channel_state.h"

#include <algorithm>
#include <cmath>

#include "song/song.h"

namespace orel {

// Both tables are indexed by zero-based channel: index 1, MIDI channel 2, starts with program 68
// and pan 48.
const std::array<uint8_t, 16> mt32Programs = {0, 68, 48, 95, 78, 41, 3, 110, 122, 0, 0, 0, 0, 0, 0, 0};
const std::array<uint8_t, 16> mt32Pans = {64, 48, 80, 32, 96, 16, 112, 0, 127, 64, 64, 64, 64, 64, 64, 64};

channelState newChannelState(int64_t mode, int channel) {
  channelState s;
  s.midiMode = mode;
  s.controllers[7] = 100;
  s.controllers[10] = 64;
  s.controllers[11] = 127;
  // Controllers 100 and 101 at 127 select the null RPN, so stray data entry changes no parameter.
  s.controllers[100] = 127;
  s.controllers[101] = 127;
  size_t ch = static_cast<size_t>(channel) & 15;
  switch (mode) {
    case modeXG:
      for (int c : {71, 72, 73, 74}) s.controllers[c] = 64;
      s.controllers[91] = 40;
      break;
    case modeMT32:
      s.program = mt32Programs[ch];
      s.controllers[10] = mt32Pans[ch];
      break;
    case modeMPE:
      s.pressure = 64;
      s.controllers[74] = 64;
      break;
    default:
      break;
  }
  return s;
}

int64_t getBendSemitones(int64_t mode, int64_t pitchBendSemitones) {
  return mode == modeMT32 ? 12 : pitchBendSemitones;
}

channelPick pickInactiveChannel(const std::array<channelState, 16>& channels, uint8_t lowest, uint8_t highest,
                                int64_t mode) {
  // Ranges from song files may name channels beyond 16.
  lowest = std::min<uint8_t>(lowest, 15);
  highest = std::min<uint8_t>(highest, 15);
  if (mode == modeMT32) {
    // A range of 0 to 15 becomes 1 to 8, and one wholly above, such as 10 to 12, collapses to
    // channel 8 alone.
    lowest = std::clamp<uint8_t>(lowest, 1, 8);
    highest = std::clamp<uint8_t>(highest, 1, 8);
  } else if (mode == modeMPE) {
    lowest = std::max<uint8_t>(lowest, 1);
    highest = std::max<uint8_t>(highest, 1);
  }
  int best = -1;
  for (int c = lowest; c <= highest; c++) {
    // -1 marks a sounding channel. Other values are compared only with one another, not with the
    // current tick, so a channel still in its release can be picked.
    if (c == 9 || channels[c].lastNoteOff == -1) continue;
    if (best < 0 || channels[c].lastNoteOff < channels[best].lastNoteOff) best = c;
  }
  // The lowest channel is still returned as a fallback. A drum range of 9 to 9 always ends here,
  // which is why the player exempts percussion when it reads noneFree.
  if (best < 0) return {lowest, true};
  return {static_cast<uint8_t>(best), false};
}

std::optional<uint8_t> findSharableChannel(const midiOutput& o, const channelState& v, uint8_t lowest,
                                           uint8_t highest, int16_t bend, int key) {
  if (v.midiMode == modeMPE) return std::nullopt;  // MPE notes own their channel's expression
  lowest = std::min<uint8_t>(lowest, 15);
  highest = std::min<uint8_t>(highest, 15);
  if (v.midiMode == modeMT32) {
    lowest = std::clamp<uint8_t>(lowest, 1, 8);
    highest = std::clamp<uint8_t>(highest, 1, 8);
  }
  int best = -1;
  for (int c = lowest; c <= highest; c++) {
    const channelState& s = o.channels[c];
    if (c == 9 || s.notesOn == 0) continue;
    // The same key twice on one channel could not be released separately. MTS callers pass 128 to
    // skip this test, as their key is chosen afterwards.
    if (key >= 0 && key < 128 && o.keys[c][key].sounding) continue;
    // These settings act on the whole channel, so any difference would alter the notes already
    // sounding there.
    if (s.bend != bend || s.program != v.program || s.pressure != v.pressure || s.controllers != v.controllers)
      continue;
    if (best < 0 || s.notesOn < o.channels[best].notesOn) best = c;
  }
  if (best < 0) return std::nullopt;
  return static_cast<uint8_t>(best);
}

std::optional<uint8_t> pickMtsKey(const channelKeys& keys, mtsWord word, int64_t tick) {
  int best = -1;
  double bestDistance = 0;
  for (int k = 0; k < 128; k++) {
    const keyState& s = keys[k];
    // Retuning a key during its release would bend the fading note, so such a key qualifies only
    // if it already has this tuning. A release ending exactly at tick counts as over.
    if (s.sounding || (s.lastNoteOff > tick && s.tuned != word)) continue;
    double d = std::fabs(k - word.pitch());
    // The strict comparison keeps the lower key on a tie: pitch 60.5 takes key 60, or 61 if 60 is
    // held.
    if (best < 0 || d < bestDistance) best = k, bestDistance = d;
  }
  if (best < 0) return std::nullopt;
  return static_cast<uint8_t>(best);
}

bool usesMts(const midiOutput& o, const channelState& v) {
  return o.tuning == tuningMethod::mts && v.midiMode != modeMPE && v.midiMode != modeMT32 && !(v.midiMin == 9 && v.midiMax == 9);
}

}  // namespace orel
