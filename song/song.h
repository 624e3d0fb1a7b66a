#pragma once
// The song model: a song holds tracks of timed events, a keymap and a MIDI mode.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace orel {

struct keymap;

constexpr int64_t ticksPerBeat = 960;

// Event kinds; the numbers are stored in song files and must not change.
enum trackEventType : uint8_t {
  noteOffEvent = 0,
  noteOnEvent = 1,
  controlChangeEvent = 2,
  programChangeEvent = 3,
  tempoChangeEvent = 4,
  drumNoteEvent = 5,
  pitchBendEvent = 6,
  keyPressureEvent = 7,
  channelPressureEvent = 8,
  textEvent = 9,
  releaseLenEvent = 10,
  midiRangeEvent = 11,
  midiOutputEvent = 12,
  mt32ReverbEvent = 13,
  midiModeEvent = 14,
};

enum midiMode : int {
  modeGM = 0,
  modeGS = 1,
  modeXG = 2,
  modeMT32 = 3,
  modeMPE = 4,
};
constexpr int midiModeCount = 5;

// The display name of a MIDI mode number ("Unknown" for any other number).
const char* midiModeName(int64_t mode);

struct trackEvent {
  int64_t Tick = 0;
  trackEventType Type = noteOffEvent;
  double FloatData = 0;
  uint8_t ByteData1 = 0;
  uint8_t ByteData2 = 0;
  uint8_t ByteData3 = 0;
  std::string TextData;
  std::string uiString;  // the text shown in the grid
  int track = 0;         // index of the track the event belongs to (or plays on)
  uint8_t chordIndex = 0;

  // A full copy of all fields (events are values; copying is cloning).
  trackEvent clone() const { return *this; }
};

// A number never given out before, for track revisions.
uint64_t newTrackRevision();

struct track {
  uint8_t Channel = 0;  // virtual channel, 0 to 15
  std::vector<trackEvent> Events;  // insertion order, not sorted
  int index = 0;
  // Renewed by every change of the events' ticks, order or number (call
  // changed()), so the player re-reads only the tracks that changed.
  uint64_t revision = newTrackRevision();
  void changed() { revision = newTrackRevision(); }
  // Run-time fields, written by the player only.
  uint8_t activeNote = 255;
  uint8_t midiChannel = 255;
  uint8_t pressure = 0;

  // The same channel and index with no events and nothing sounding.
  std::unique_ptr<track> clone() const;
  // The first event at the tick, or null.
  trackEvent* getEventAtTick(int64_t tick);
};

std::unique_ptr<track> newTrack(int index);

struct song {
  std::string Title;
  std::vector<std::unique_ptr<track>> Tracks;
  std::shared_ptr<keymap> Keymap;
  // Read by the drawing code while the player may change it.
  std::atomic<int64_t> MidiMode{0};

  // Guards tracks, events, keymap and mode between the editor and the player.
  mutable std::mutex mu;

  // Counts the changes of what a song file stores (call markChanged), so the
  // window can tell whether the song changed since it was opened or saved.
  std::atomic<uint64_t> changes{0};
  void markChanged() { changes.fetch_add(1); }

  song() = default;
  song(const song&) = delete;
  song& operator=(const song&) = delete;

  // The song file (song/song_file.cpp): write appends the compressed file to the
  // sink; read replaces the contents only when the whole source decoded.
  error write(std::string& sink);
  error read(std::string_view source);
  // Output indices the song plays to: 0, then every output event's index at its first appearance.
  std::vector<int> usedOutputs() const;
  // A song of its own with these contents and nothing sounding (the caller holds mu).
  std::unique_ptr<song> copy() const;
  // Moves the contents of another song into this one; the object itself stays.
  void replaceContents(song&& other);
  // Sets every track's index to its position and every event's track to its track.
  void renumberTracks();
};

// A song of four empty tracks on channel 0; an empty keymap named "none" when none is given.
std::unique_ptr<song> newSong(std::shared_ptr<keymap> km = nullptr);

}  // namespace orel
