#pragma once
// The song file: a zlib stream of the song as one line of JSON.
// song::write and song::read (song/song.h) are the entry points; the JSON
// layer is exposed for tests, tools and the fuzzer.

#include <string>
#include <string_view>

#include "platform/error.h"
#include "song/song.h"

namespace orel {

// Appends the song's JSON text (one line and a line feed) to out. Fails on a
// number without a JSON form; out then holds an unfinished text.
error encodeSongJSON(const song& s, std::string& out);

// Decodes one JSON value into an empty song record (no repairs). Keys match
// without regard to case, unknown keys are ignored, a number that does not fit
// its field is an error. Text after the first value is not read.
error decodeSongJSON(std::string_view json, song& into);

// After decoding: a keymap when there was none, pitches from bare intervals,
// the MIDI key map, the run-time fields of tracks, event indices and display texts.
void repairDecodedSong(song& s);

// Reading and writing song files on disk. Writing replaces the file only after
// the whole file was written. Both take the song's mutex for a moment: the caller
// must not hold it.
error readSongFile(song& s, const std::string& path);
error writeSongFile(song& s, const std::string& path);

}  // namespace orel
