#pragma once
// The pitch-bend events that glide a note: a bend holds an absolute pitch and bends
// the note its track sounds, so a change of the note's pitch carries them along.

#include <cstdint>
#include <vector>

namespace orel {

struct track;

// The positions of the pitch-bend events after the note at `notePosition` of the track,
// up to the track's next note, drum note or note-off, in tick order.
std::vector<uint32_t> bendsOfNote(const track& t, uint32_t notePosition);

}  // namespace orel
