#pragma once
// A song from a Standard MIDI File, each note at the exact pitch the file gave it:
// its key as the channel's tuning (MIDI Tuning Standard) has it, plus the bend at
// its note-on in the channel's bend range. Each MIDI channel becomes the virtual
// channel of the same number; its notes are spread over as many tracks as it has
// notes sounding at once, after tracks for its controllers and programs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "song/song.h"
#include "song/song_limits.h"

namespace orel {

struct midiImportOptions {
  double bendSemitones = 2;  // the bend range until the file sets one (RPN 0, 0)
  songLimits limits = defaultSongLimits;
};

struct midiImport {
  std::unique_ptr<orel::song> song;
  size_t notes = 0;
  size_t droppedSysex = 0;  // system-exclusive messages that are neither system-on nor tuning
};

// The song of the file's bytes, with the keymap given (an empty "none" without one).
// Errors say what is wrong and where; nothing is made then.
result<midiImport> importMidi(std::string_view bytes, std::shared_ptr<keymap> km, const midiImportOptions& options = {});

// Reads the file and imports it; every error begins with the name shown (the path
// when none is given).
result<midiImport> importMidiFile(const std::string& path, std::shared_ptr<keymap> km,
                                  const midiImportOptions& options = {}, const std::string& shownName = "");

// "Imported NAME: 120 notes on 5 tracks." with the dropped system-exclusive messages.
std::string describeImport(const midiImport& m, const std::string& shownName);

}  // namespace orel
