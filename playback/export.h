#pragma once
// Export of a song as Standard MIDI Files, one per output the song uses.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "playback/player.h"
#include "song/song.h"

namespace orel {

// The path with the suffix inserted before its extension: the part from the last
// "." after the last "/" or "\"; a path without one gets the suffix at the end.
std::string appendToFilename(const std::string& path, const std::string& suffix);

// One output's Standard MIDI File and the number of notes that exceeded a channel range.
struct renderedSMF {
  std::string bytes;
  int64_t polyphonyErrors = 0;
};

// Plays the song from tick 0 for one output index into a file in memory. A file
// beyond the writer's limits (smfWriter::maxTrackBytes, maxTicks) is the error.
result<renderedSMF> renderSMF(song& s, int output, playerOptions options = {});

class midiWriter;

// Plays the song from tick 0 without waiting into the writer, as the export of output
// `output` does; `watch` is shown the player first (its lastEvtTick is the tick of each
// message as it is written). Returns the notes that exceeded a channel range.
// The caller must not hold the song's mutex, and nothing may change the song meanwhile.
int64_t exportPlay(song& s, midiWriter& w, int output, playerOptions options,
                   const std::function<void(const player&)>& watch = {});

// "polyphony limit exceeded by %d note(s)"
error polyphonyError(int64_t notes);

// What an export or render of the song leaves out: "1 silent track left out",
// "3 silent tracks left out"; empty when every track sounds.
std::string silentTracksNote(const song& s);

// Plays the song from tick 0 into one file per used output: the path itself for
// a single output, else the path with "_" and the output index appended. Each
// file replaces its target only once complete; a file that would pass the writer's
// limits, or for which memory runs out, is not written and is named in the error. Stops at the first output whose
// notes exceeded a channel range ("polyphony limit exceeded by %d note(s)"; that
// file is written). The names of the files written go to `written` when given.
// The caller must not hold the song's mutex, and nothing may change the song meanwhile.
error exportSMF(song& s, const std::string& path, std::vector<std::string>* written = nullptr,
                playerOptions options = {});

}  // namespace orel
