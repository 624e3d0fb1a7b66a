#pragma once
// Notes recorded while playing that already sounded when their key went down. A
// note quantized to a tick the play position has not reached yet would otherwise
// sound a second time when playback gets there; the player leaves each one out once.

#include <cstdint>
#include <vector>

namespace orel {

class heardNotes {
 public:
  // The note at `tick` of the track sounded already: in this pass, or (in a loop,
  // for a note rounded up to the start of the range) in the next one.
  void heard(int track, int64_t tick, bool nextPass);
  // Whether the note the player is about to play there was heard already; each is
  // left out once.
  bool takes(int track, int64_t tick);
  // Playback has gone past `tick`: what lay before is no longer ahead.
  void passed(int64_t tick);
  // A loop's seam: what was left for the next pass belongs to this one now.
  void seam();
  void clear() { notes_.clear(); }
  bool empty() const { return notes_.empty(); }

 private:
  struct note {
    int track;
    int64_t tick;
    bool nextPass;
  };
  std::vector<note> notes_;
};

}  // namespace orel
