#pragma once
// The song file: a zlib stream of the song as one line of JSON.
// song::write and song::read (song/song.h) are the entry points; the JSON
// layer is exposed for tests, tools and the fuzzer. Reading works as a stream
// and stops at the first fault; what a file may make the program hold is
// bounded by song/song_limits.h.

#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/files.h"
#include "formats/zlib_stream.h"
#include "song/song.h"
#include "song/song_limits.h"

namespace orel {

// Appends the song's JSON text (one line and a line feed) to out. Fails on a
// number without a JSON form; out then holds an unfinished text.
error encodeSongJSON(const song& s, std::string& out);

// How a song file is at fault, for a message that names the file.
enum class songFault { none, empty, notSong, truncated, damaged, tooLarge, unreadable, outOfMemory };
struct songReadFailure {
  songFault fault = songFault::none;
  std::string reason;  // the underlying reason, such as "zlib: invalid header"
};

// Decodes one JSON value, pulled from the source as needed, into an empty song
// record (no repairs). Keys match without regard to case, unknown keys are
// ignored, a number that does not fit its field is an error, and so is passing
// a limit. Text after the first value is not read.
songReadFailure decodeSongJSON(const byteSource& pull, song& into, const songLimits& limits = defaultSongLimits);
error decodeSongJSON(std::string_view json, song& into);

// After decoding: a keymap when there was none, pitches from bare intervals,
// the MIDI key map, the run-time fields of tracks, event indices and display texts.
void repairDecodedSong(song& s);

// Decodes a song file from a source into a song record of its own, repaired and
// with its tick indices built, ready to be swapped in whole (song::replaceContents).
songReadFailure decodeSong(song& decoded, const byteSource& source, const songLimits& limits = defaultSongLimits);

// Reads a song file from a source; the song changes only when all of it was read.
songReadFailure readSong(song& s, const byteSource& source, const songLimits& limits = defaultSongLimits);

// The message for a song file that could not be read, naming it as the user
// knows it: "saves/x.orel is not an Orelune song (zlib: invalid header)".
error songFileError(const std::string& shownName, const songReadFailure& f);

// Opening and reading song files on disk, with messages that name the file as
// shown (the path itself when no name is given). Reading and writing take the
// song's mutex for a moment: the caller must not hold it.
result<inputFile> openSongFile(const std::string& path, const std::string& shownName = "");
error readSongFile(song& s, inputFile& file, const std::string& shownName);
// decodeSong from an open file, without touching any shared song. `onRead` hears
// of every piece read (its size in bytes); when it answers false the decode stops
// with an error whose reason is songReadCancelled.
error decodeSongFile(song& decoded, inputFile& file, const std::string& shownName,
                     const std::function<bool(size_t)>& onRead = nullptr);
inline constexpr const char* songReadCancelled = "cancelled";
error readSongFile(song& s, const std::string& path, const std::string& shownName = "");
// Writing replaces the file only after the whole file was written.
error writeSongFile(song& s, const std::string& path);

}  // namespace orel
