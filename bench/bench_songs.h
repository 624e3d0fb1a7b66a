#pragma once
// The songs the benchmarks play.

#include <memory>

#include "song/song.h"

namespace orel {

// Events over 16 tracks on 8 virtual channels: retuned notes with bends,
// note-offs and controllers, and a tempo change every 64 steps. The odd tracks
// sound while the even ones rest, so at most 8 notes sound at once.
inline std::unique_ptr<song> exportSong(int events) {
  auto s = newSong();
  s->Tracks.clear();
  for (int t = 0; t < 16; t++) {
    s->Tracks.push_back(newTrack(t));
    s->Tracks[t]->Channel = static_cast<uint8_t>(t % 8);
  }
  for (int i = 0; i < events; i++) {
    int t = i % 16;
    int64_t step = i / 16;
    trackEvent e;
    e.Tick = step * 120;
    e.track = t;
    switch ((step + 2 * (t % 2)) % 4) {
      case 0: e.Type = noteOnEvent; e.FloatData = 48 + t + (step % 7) * 0.31; e.ByteData1 = 90; break;
      case 1: e.Type = pitchBendEvent; e.FloatData = 48.5 + t; break;
      case 2: e.Type = noteOffEvent; break;
      default: e.Type = controlChangeEvent; e.ByteData1 = 1; e.ByteData2 = static_cast<uint8_t>(step % 128); break;
    }
    if (t == 0 && step % 64 == 32) {
      e.Type = tempoChangeEvent;
      e.FloatData = 100 + step % 50;
    }
    s->Tracks[t]->Events.push_back(e);
  }
  return s;
}

}  // namespace orel
