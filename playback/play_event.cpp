// What the player does with one event: channel choice, retuning and the messages.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "midi/smf_writer.h"
#include "platform/status.h"
#include "playback/player.h"
#include "playback/system_messages.h"
#include "playback/tempo_map.h"

namespace orel {
namespace {

constexpr uint8_t none = 255;

// Saturating, for release lengths and ticks read from files.
int64_t addTicks(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

int64_t releaseTicks(double beats) {
  double t = std::round(beats * 960.0);
  if (std::isnan(t)) return 0;
  constexpr double limit = 4e18;
  return static_cast<int64_t>(std::clamp(t, -limit, limit));
}

}  // namespace

void player::playEvent(const trackEvent& e) { playEventOn(e, e.track); }

void player::noteOff(int ti, int64_t tick) {
  if (ti < 0 || ti >= static_cast<int>(song.Tracks.size())) return;
  track& tr = *song.Tracks[ti];
  if (tr.activeNote == none || tr.Channel > 15) return;
  channelState& v = virtChannels[tr.Channel];
  if (!trackOutputEnabled(v)) return;
  if (tr.midiChannel > 15) {  // nothing holds the note's channel any more
    tr.activeNote = none;
    return;
  }
  // The note ends where it sounds, though the track may have been moved since.
  const uint8_t c = tr.noteChannel <= 15 ? tr.noteChannel : tr.midiChannel;
  midiOutput& o = tr.noteOutput >= 0 && tr.noteOutput < static_cast<int>(outputs.size()) ? outputs[tr.noteOutput]
                                                                                        : outputs[trackOutput(v)];
  lastEvtTick = tick;
  o.writer->setChannel(c);
  if (o.midiMode == modeMPE) o.writer->channelPressure(0);
  o.writer->noteOff(tr.activeNote);
  int64_t end = addTicks(tick, v.releaseLen);
  keyState& k = o.keys[c][tr.activeNote & 127];
  if (k.sounding > 0) k.sounding--;
  k.lastNoteOff = end;
  channelState& s = o.channels[c];
  if (s.notesOn > 0) s.notesOn--;
  // A shared channel stays busy until its last note ends.
  if (s.notesOn == 0) s.lastNoteOff = end;
  tr.activeNote = none;
}

void player::playEventOn(const trackEvent& e, int ti, bool heard) {
  if (ti < 0 || ti >= static_cast<int>(song.Tracks.size()) || !playable(ti)) return;
  track& tr = *song.Tracks[ti];
  channelState& v = virtChannels[tr.Channel];
  midiOutput& o = outputs[trackOutput(v)];
  midiWriter& w = *o.writer;
  // Routing is followed on every output, and tempo changes apply song-wide as in
  // live playback, so each exported file carries the whole tempo map.
  if (e.Type != midiOutputEvent && e.Type != tempoChangeEvent && !trackOutputEnabled(v)) return;

  // The tracks of this virtual channel that hold an output channel, in track order.
  auto forHeldChannels = [&](auto&& send) {
    for (auto& t : song.Tracks)
      if (t->Channel == tr.Channel && t->midiChannel <= 15) send(t->midiChannel);
  };

  // The track is silent: what starts a note only ends the one it sounds.
  if (!heard && (e.Type == noteOnEvent || e.Type == drumNoteEvent)) return noteOff(ti, e.Tick);

  switch (e.Type) {
    case noteOffEvent:
      noteOff(ti, e.Tick);
      break;

    case noteOnEvent: {
      noteOff(ti, e.Tick);
      const bool mts = usesMts(o, v);
      auto [key, bend] = pitchToMidi(e.FloatData, bendRangeOf(v.midiMode));
      const mtsWord word = mtsTuningWord(e.FloatData);
      if (mts) bend = 0;  // the key is tuned; the channel's bend stays centred
      channelPick pick;
      bool held = false;
      // On MTS the notes of a virtual channel share the channel its sounding notes hold.
      for (const auto& t : song.Tracks)
        if (mts && !held && t->Channel == tr.Channel && t->activeNote != none && t->midiChannel <= 15) {
          pick.channel = t->midiChannel;
          held = true;
        }
      if (!held) pick = pickInactiveChannel(o.channels, v.midiMin, v.midiMax, v.midiMode);
      bool shared = false;
      if (pick.noneFree && !isPercussionChannel(v))
        if (auto c = findSharableChannel(o, v, v.midiMin, v.midiMax, bend, mts ? 128 : key)) {
          pick = {*c, false};
          shared = true;
        }
      const uint8_t c = pick.channel;
      tr.midiChannel = c;
      // A channel borrowed from another virtual channel on this output is given up by
      // its holder; notes that share it keep it.
      for (int j = 0; j < static_cast<int>(song.Tracks.size()) && !held && !shared; j++) {
        track& other = *song.Tracks[j];
        if (j == ti || other.Channel > 15 || other.Channel == tr.Channel || other.midiChannel != c) continue;
        if (virtChannels[other.Channel].output != v.output) continue;
        if (other.activeNote != none) noteOff(j, e.Tick);
        other.midiChannel = none;
      }
      if (pick.noneFree && !isPercussionChannel(v)) polyErrCount++;
      if (mts) {
        auto k = pickMtsKey(o.keys[c], word, e.Tick);
        if (!k) polyErrCount++;  // every key of the channel holds or releases a note
        else key = *k;
      }
      v.bend = bend;
      channelState& s = o.channels[c];
      keyState& ks = o.keys[c][key];
      lastEvtTick = e.Tick;
      w.setChannel(c);
      if (v.midiMode == modeMPE) {
        w.pitchBend(bend);
        w.channelPressure(0);
        w.controlChange(74, v.controllers[74]);
        w.noteOn(key, e.ByteData1);
        w.pitchBend(bend);
        w.channelPressure(v.pressure);
      } else {
        for (int n = 0; n < 128; n++)
          if (v.controllers[n] != s.controllers[n]) {
            w.controlChange(static_cast<uint8_t>(n), v.controllers[n]);
            s.controllers[n] = v.controllers[n];
          }
        if (v.program != s.program) {
          w.controlChange(0, static_cast<uint8_t>(v.program >> 8));
          w.controlChange(32, static_cast<uint8_t>(v.program >> 16));
          w.programChange(static_cast<uint8_t>(v.program));
          s.program = v.program;
        }
        if (v.pressure != s.pressure) {
          w.channelPressure(v.pressure);
          s.pressure = v.pressure;
        }
        if (bend != s.bend) {
          w.pitchBend(bend);
          s.bend = bend;
        }
        if (s.keyPressure[key] != tr.pressure) {
          w.keyPressure(key, tr.pressure);
          s.keyPressure[key] = tr.pressure;
        }
        // Each channel plays its own tuning program (the channel's number). A note
        // on bends puts back the equal-tempered pitch of a key that MTS moved.
        std::optional<mtsWord> tuneTo;
        if (mts) tuneTo = word;
        else if (o.tuning == tuningMethod::mts && ks.tuned && *ks.tuned != mtsWord{key, 0}) tuneTo = mtsWord{key, 0};
        if (tuneTo && ks.tuned != tuneTo) {
          w.sysex(mtsSingleNoteTuning(c, key, *tuneTo));
          ks.tuned = tuneTo;
        }
        w.noteOn(key, e.ByteData1);
      }
      tr.activeNote = key;
      tr.noteChannel = c;
      tr.noteOutput = trackOutput(v);
      s.lastNoteOff = -1;
      s.notesOn++;
      ks.sounding++;
      break;
    }

    case drumNoteEvent: {
      noteOff(ti, e.Tick);
      tr.midiChannel = 9;
      channelState& s = o.channels[9];
      lastEvtTick = e.Tick;
      w.setChannel(9);
      if (v.program != s.program) {
        w.programChange(static_cast<uint8_t>(v.program));
        s.program = v.program;
      }
      uint8_t key = std::min<uint8_t>(e.ByteData1, 127);  // 255 would read as no note
      w.noteOn(key, e.ByteData2);
      tr.activeNote = key;
      tr.noteChannel = 9;
      tr.noteOutput = trackOutput(v);
      s.lastNoteOff = -1;
      s.notesOn++;
      o.keys[9][key].sounding++;
      break;
    }

    case pitchBendEvent: {
      if (tr.activeNote == none || tr.midiChannel > 15) break;
      // Relative to the note's own pitch: an MTS key is tuned away from its number.
      double from = tr.activeNote;
      if (auto tuned = o.keys[tr.midiChannel][tr.activeNote & 127].tuned; tuned && usesMts(o, v)) from = tuned->pitch();
      int16_t bend = bendForOffset(e.FloatData - from, bendRangeOf(v.midiMode));
      v.bend = bend;
      lastEvtTick = e.Tick;
      w.setChannel(tr.midiChannel);
      w.pitchBend(bend);
      o.channels[tr.midiChannel].bend = bend;
      break;
    }

    case keyPressureEvent:
      tr.pressure = e.ByteData1;
      if (tr.activeNote != none && tr.midiChannel <= 15) {
        lastEvtTick = e.Tick;
        w.setChannel(tr.midiChannel);
        w.keyPressure(tr.activeNote, tr.pressure);
        o.channels[tr.midiChannel].keyPressure[tr.activeNote & 127] = tr.pressure;
      }
      break;

    case controlChangeEvent: {
      uint8_t n = std::min<uint8_t>(e.ByteData1, 127);
      v.controllers[n] = e.ByteData2;
      auto send = [&](uint8_t c) {
        lastEvtTick = e.Tick;
        w.setChannel(c);
        w.controlChange(n, e.ByteData2);
        o.channels[c].controllers[n] = e.ByteData2;
      };
      // In MPE only controller 74 is per note; the rest go to the manager channel.
      if (v.midiMode != modeMPE || n == 74) forHeldChannels(send);
      else send(0);
      break;
    }

    case programChangeEvent: {
      v.program = e.ByteData1 + 256u * e.ByteData2 + 65536u * e.ByteData3;
      auto send = [&](uint8_t c) {
        lastEvtTick = e.Tick;
        w.setChannel(c);
        w.controlChange(0, e.ByteData2);
        w.controlChange(32, e.ByteData3);
        w.programChange(e.ByteData1);
        o.channels[c].program = v.program;
      };
      if (v.midiMode == modeMPE) send(0);
      else forHeldChannels(send);
      break;
    }

    case channelPressureEvent:
      v.pressure = e.ByteData1;
      forHeldChannels([&](uint8_t c) {
        lastEvtTick = e.Tick;
        w.setChannel(c);
        w.channelPressure(v.pressure);
        o.channels[c].pressure = v.pressure;
      });
      break;

    case releaseLenEvent:
      v.releaseLen = releaseTicks(e.FloatData);
      break;

    case midiRangeEvent:
      v.midiMin = std::min<uint8_t>(e.ByteData1, 15);
      v.midiMax = std::min<uint8_t>(e.ByteData2, 15);
      if (v.midiMin == v.midiMax)
        for (auto& t : song.Tracks)
          if (t->Channel == tr.Channel) t->midiChannel = v.midiMin;
      break;

    case midiOutputEvent:
      v.output = e.ByteData1;
      break;

    case tempoChangeEvent:
      bpm = applyTempoChange(bpm, e);
      if (smfWriter* smf = w.asSMF()) {
        lastEvtTick = e.Tick;
        smf->tempo(bpm);
      }
      break;

    case textEvent:
      if (smfWriter* smf = w.asSMF()) {
        lastEvtTick = e.Tick;
        smf->text(e.ByteData1, e.TextData);
      }
      break;

    case mt32ReverbEvent:
      lastEvtTick = e.Tick;
      sysex({0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x01, e.ByteData1}, w, modeMT32);
      sysex({0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x02, e.ByteData2}, w, modeMT32);
      sysex({0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x03, e.ByteData3}, w, modeMT32);
      break;

    case midiModeEvent:
      playModeEvent(e, v, o);
      break;

    default:
      warnf("unhandled event type in player.playTrackEvents");
      break;
  }
}

// A mode event puts the track's output in the mode and resets every virtual
// channel routed to that output.
void player::playModeEvent(const trackEvent& e, channelState& v, midiOutput& o) {
  int64_t m = e.ByteData1;
  lastEvtTick = e.Tick;
  int out = v.output;
  for (int c = 0; c < 16; c++)
    if (virtChannels[c].output == out) {
      virtChannels[c] = newChannelState(m, c);
      virtChannels[c].output = out;
    }
  o.midiMode = m;
  sendSystemOn(*o.writer, m);
  for (int c = 0; c < 16; c++) o.channels[c] = newChannelState(m, c);
  o.keys = {};  // a reset device may have dropped its tunings
  sendPitchBendRPN(o, bendRangeOf(m).semitones, 0);
  if (o.tuning == tuningMethod::mts) sendTuningProgramRPN(o);
}

}  // namespace orel
