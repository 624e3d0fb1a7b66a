#pragma once
// The song model: a song holds tracks of timed events, a keymap and a MIDI mode.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "song/tick_index.h"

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

// The most bytes of a track's name.
constexpr size_t maxTrackNameBytes = 64;
// Whether the whole text is valid UTF-8.
bool isUtf8(std::string_view text);
// Why a text cannot be a track name ("longer than 64 bytes", "not valid UTF-8"), or empty.
std::string trackNameProblem(std::string_view name);

struct track {
  uint8_t Channel = 0;  // virtual channel, 0 to 15
  // Shown in the header in place of the channel when set; up to maxTrackNameBytes of UTF-8.
  std::string Name;
  // A track sounds when it is not muted and either no track is soloed or it is.
  bool Mute = false;
  bool Solo = false;
  // Insertion order, not sorted. The edits below keep the tick index in step;
  // code that changes the list itself calls changed() after.
  std::vector<trackEvent> Events;
  int index = 0;
  // Renewed by every change of the events' ticks, order or number.
  uint64_t revision = newTrackRevision();
  // After a change made to Events directly: the tick index is read again when next used.
  void changed() { revision = newTrackRevision(); }
  // Run-time fields, written by the player only.
  uint8_t activeNote = 255;
  uint8_t midiChannel = 255;
  // Where the sounding note was started: channel range and output events may move
  // the track while it sounds, and its note-off belongs where the note sounds.
  uint8_t noteChannel = 255;
  int noteOutput = 0;
  uint8_t pressure = 0;

  // The same channel, index, name and flags with no events and nothing sounding.
  std::unique_ptr<track> clone() const;
  // Takes the name and the flags of another track.
  void takeLabels(const track& from) {
    Name = from.Name;
    Mute = from.Mute;
    Solo = from.Solo;
  }
  bool sounds(bool anySoloed) const { return !Mute && (!anySoloed || Solo); }

  // The events by tick. Read again here after a direct change of the list, which
  // only code that has the song to itself makes: in a song the player shares, the
  // edits below keep it current, so readers only read it.
  const tickIndex& ticks() const;
  bool ticksCurrent() const { return ticksRevision_ == revision && ticks_.size() == Events.size(); }
  // The first event at the tick in list order, or null.
  const trackEvent* getEventAtTick(int64_t tick) const;

  // Edits that keep the tick index in step, each in one pass over it.
  // Appends the events in their order.
  void append(const std::vector<trackEvent>& list);
  // For each tick listed (repeats allowed), erases the first event at it in list order that is still there.
  void eraseFirstAt(const std::vector<int64_t>& ticks);
  // Moves the events at or after a tick by an offset; a tick that would overflow stays at the end of the range.
  void shiftTicks(int64_t from, int64_t offset);

 private:
  void keptInStep() {
    changed();
    ticksRevision_ = revision;
  }
  mutable tickIndex ticks_;
  mutable uint64_t ticksRevision_ = revision;  // the revision the index is current for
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
  // Whether any track is soloed: then only the soloed tracks sound.
  bool anySoloed() const;
  // The tick of the last event the player plays (of the tracks on channels 1 to 16),
  // or nothing when there is none.
  std::optional<int64_t> lastPlayedTick() const;
  // The tracks that do not sound: muted, or not soloed while another track is.
  int silentTrackCount() const;
  // Output indices the song plays to: 0, then every output event's index at its first appearance.
  std::vector<int> usedOutputs() const;
  // A song of its own with these contents and nothing sounding (the caller holds mu).
  std::unique_ptr<song> copy() const;
  // Moves the contents of another song into this one; the object itself stays.
  // The other gets the old contents, so that a caller holding mu can free them
  // after releasing it.
  void replaceContents(song&& other);
  // Sets every track's index to its position and every event's track to its track.
  void renumberTracks();
  // Brings every track's tick index up to date: a song shared with the player
  // must have them so, since the player and the window only read them.
  void indexTracks() const;
};

// A song of four empty tracks on channel 0; an empty keymap named "none" when none is given.
std::unique_ptr<song> newSong(std::shared_ptr<keymap> km = nullptr);

}  // namespace orel
