#pragma once
// Note entry: computer keys and MIDI keys played like an instrument through a
// keymap. Chords spread over the selected tracks; modifier keys transpose.

#include <array>
#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace orel {

struct keymap;
struct patternEditor;
struct trackEvent;

// What the channel of a MIDI note from the input port means (setting MidiInputChannels).
enum class midiInputChannels : uint8_t { ignore = 0, octaves = 1 };

// The mode a MidiInputChannels value names ("ignore", "octaves"), or nothing.
std::optional<midiInputChannels> midiInputChannelsNamed(std::string_view text);

// The pitch a key plays: its offset under the key signature plus base, limited
// to -24 ... 151; "m<n>" names a MIDI row. Nothing when the keymap lacks the key.
std::optional<double> pitchFromString(const keymap& km, std::string_view key, double base);

// Recording while playing: where a key's moment falls in the song. Set up by the
// entry routine on the player's clock; `on` is the record mode.
struct recorder {
  using clock = std::chrono::steady_clock;
  bool on = false;
  bool quantize = true;  // to the editor's division, else to the nearest tick
  // The tick the musician heard at a moment (the output's latency taken off), or
  // nothing while stopped.
  std::function<std::optional<int64_t>(clock::time_point)> tickAt;
  // The range that loops, or nothing.
  std::function<std::optional<std::pair<int64_t, int64_t>>()> loopRange;
};

// Note entry through one keymap: the notes held down, by key and by MIDI note,
// and the chord slots they take. The main loop owns one for the song's keymap
// and one for the percussion keymap.
class noteEntry {
 public:
  static constexpr int chordSlots = 24;

  // Plays the keymap kept at `source`, read at every key, so that a keymap swapped
  // in there plays from the next key on. A percussion entry writes drum notes.
  noteEntry(const std::shared_ptr<keymap>* source, bool percussion,
            midiInputChannels channels = midiInputChannels::ignore);

  // A computer key by its text (modifiers joined with "+", scancode name last), at the
  // moment it went down or up.
  void key(const std::string& keyText, bool pressed, bool repeat, bool shiftHeld, patternEditor& ed, bool keyjazz,
           recorder::clock::time_point at = recorder::clock::now());
  // One MIDI message from the input port; shiftHeld is the computer keyboard's Shift state.
  void midi(const std::vector<uint8_t>& msg, bool shiftHeld, patternEditor& ed, bool keyjazz,
            recorder::clock::time_point at = recorder::clock::now());

  // SDL entry points of the main loop: a key at its event's time; a MIDI message at its arrival.
  void keyboardEvent(const SDL_Event& e, patternEditor& ed, bool keyjazz);
  void midiEvent(const std::vector<uint8_t>& msg, patternEditor& ed, bool keyjazz, recorder::clock::time_point at);

  // Places a new note in the chord (its track and chord slot are set), then writes
  // it (while recording, at the tick heard at `at`), or with keyjazz only sounds it.
  void noteOn(trackEvent& e, patternEditor& ed, bool keyjazz, recorder::clock::time_point at = recorder::clock::now());

  // Recording goes through `r` (kept; may be null: never recording).
  void setRecorder(const recorder* r) { recorder_ = r; }

  int firstFreeChordIndex() const;
  // Stop: every chord slot is free again.
  void clearActiveNotes() { activeNotes_.fill(false); }

 private:
  const keymap& playing() const { return **source_; }
  void freeSlot(uint8_t slot);
  void releaseHeld(const std::shared_ptr<trackEvent>& held, patternEditor& ed, recorder::clock::time_point at);
  // The tick a recorded note or note-off goes to, or nothing when not recording now.
  std::optional<int64_t> recordTick(const patternEditor& ed, recorder::clock::time_point at) const;
  void recordRelease(const trackEvent& held, patternEditor& ed, recorder::clock::time_point at) const;

  const std::shared_ptr<keymap>* source_;
  bool percussion_;
  const recorder* recorder_ = nullptr;
  midiInputChannels channels_;
  std::map<std::string, std::shared_ptr<trackEvent>> keyNotes_;
  std::array<std::shared_ptr<trackEvent>, 128> midiNotes_;
  std::array<bool, chordSlots> activeNotes_{};
};

}  // namespace orel
