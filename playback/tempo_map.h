#pragma once
// The song-wide tempo map: the time of each tick when the song plays from tick 0,
// with the tempo changes of every track applied as live playback applies them.

#include <cstdint>
#include <vector>

#include "song/song.h"

namespace orel {

// The tempo after a tempo change: its BPM when given, else the ratio ByteData1 / ByteData2 of the tempo before.
double applyTempoChange(double bpm, const trackEvent& e);

class tempoMap {
 public:
  // From the song's tempo changes (the caller holds the song's mutex). Changes before
  // tick 0 set the starting tempo, as the chase of a start at 0 does.
  static tempoMap of(const song& s);

  // Nanoseconds from tick 0 to the tick (0 for ticks before it), saturating.
  int64_t nsAt(int64_t tick) const;

 private:
  struct segment {
    int64_t tick;  // from here on
    int64_t ns;    // the time of `tick`
    double bpm;    // the tempo after the changes at `tick`
  };
  std::vector<segment> segments_{{0, 0, 120.0}};  // by tick; the first at tick 0
};

}  // namespace orel
