#pragma once
// How an output retunes its notes: a pitch bend on a channel of each note's own,
// or MIDI Tuning Standard single-note tuning changes with notes sharing channels.

namespace orel {

enum class tuningMethod { bend, mts };

}  // namespace orel
