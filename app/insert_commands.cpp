/*
 * Turns menu commands into events at the pattern editor's cursor: a command that needs a value
 * opens a prompt on the dialog, and the prompt's callback builds a trackEvent from the answer and
 * hands it to writePlain or writeNamed. The callbacks hold the dialog and the editor by reference,
 * so both must outlive the prompt, and editor state such as velocity and refPitch is read when the
 * answer arrives. Commands whose choices depend on the MIDI mode go through listForMode first.
 * dialogSetController writes no event; it sets the controller that dialogInsertControlChange uses
 * later.
 */
#include "app/insert_commands.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "playback/player.h"
#include "song/event_text.h"
#include "song/targets.h"
#include "tuning/keymap.h"
#include "tuning/pitch.h"
#include "ui/dialog.h"

namespace orel {

namespace {

constexpr double lowestPitch = -24.0, highestPitch = 151.0;
// As a prompt's limit this lets an infinite answer through, so the tempo and release length
// callbacks test for infinity themselves.
const double unbounded = INFINITY;

// Keeps only the low eight bits, so 300 would become 44; a range check has to come before the
// call.
uint8_t byte(int64_t v) { return static_cast<uint8_t>(v); }

// The value typed for the i-th number, or 0 when fewer were typed.
uint8_t valueOr0(const std::vector<int64_t>& values, size_t i) { return i < values.size() ? byte(values[i]) : 0; }

// The first selected track, where notes and drum notes go.
int firstSelectedTrack(const patternEditor& ed) { return std::min(ed.cursorTrackClick, ed.cursorTrackDrag); }

// Events of every kind but notes and pitch bends are named without a keymap.
void writePlain(patternEditor& ed, trackEvent e) { ed.writeEvent(newTrackEvent(std::move(e), nullptr)); }

// Notes and pitch bends carry a pitch in FloatData, so newTrackEvent gets the song's keymap for
// them.
void writeNamed(patternEditor& ed, trackEvent e) { ed.writeEvent(newTrackEvent(std::move(e), ed.song->Keymap.get())); }

// The list of the mode under the cursor, or null after telling the user the mode has none.
const std::vector<tabTarget>* listForMode(dialog& d, const patternEditor& ed, player* p,
                                          const std::vector<tabTarget>* (*lookup)(int64_t)) {
  // The user has been told by the time null comes back, so callers return without opening a
  // prompt.
  const std::vector<tabTarget>* list = lookup(cursorMidiMode(ed, p));
  if (!list) d.message("Unknown MIDI mode.");
  return list;
}

}  // namespace

// Falls back to the song's mode when the cursor's track does not exist or its channel has no entry
// in virtChannels. Each index is tested before it is used: the track before its Channel is read,
// the channel before its state is.
int64_t cursorMidiMode(const patternEditor& ed, player* p) {
  const song& s = *ed.song;
  if (!p) return s.MidiMode;
  // The player writes the channel states while it holds the song's mutex.
  std::lock_guard lock(s.mu);
  int t = ed.cursorTrackClick;
  if (t < 0 || static_cast<size_t>(t) >= s.Tracks.size()) return s.MidiMode;
  uint8_t channel = s.Tracks[static_cast<size_t>(t)]->Channel;
  if (channel >= p->virtChannels.size()) return s.MidiMode;
  return p->virtChannels[channel].midiMode;
}

void dialogInsertNote(dialog& d, patternEditor& ed, player*) {
  d.open("Interval:", pitchFieldSize, [&d, &ed](const std::string& text) {
    auto interval = parsePitch(text, ed.song->Keymap.get());
    if (!interval.ok()) return d.message(interval.err().text);
    double semitones = (*interval)->semitones();
    // "nan" reads as a number but names no pitch.
    if (std::isnan(semitones)) return d.message("invalid pitch syntax");
    trackEvent e{.Type = noteOnEvent};
    // The interval is relative to the reference pitch: 7 semitones on a refPitch of 60 give 67,
    // while 7 on 150 give 157, which is cut to 151. An infinite interval ends at one of the bounds
    // in the same way.
    e.FloatData = std::clamp(semitones + ed.refPitch, lowestPitch, highestPitch);
    e.ByteData1 = ed.velocity;
    e.track = firstSelectedTrack(ed);
    writeNamed(ed, std::move(e));
  });
}

void dialogInsertDrumNote(dialog& d, patternEditor& ed, player* p) {
  auto list = listForMode(d, ed, p, drumTargets);
  if (!list) return;
  d.getNamedInts("Pitch:", {0}, *list, [&ed](std::vector<int64_t> v) {
    trackEvent e{.Type = drumNoteEvent};
    // A drum note is a number in ByteData1 with the velocity in ByteData2, whereas a note keeps
    // its pitch in FloatData and its velocity in ByteData1.
    e.ByteData1 = byte(v[0]);
    e.ByteData2 = ed.velocity;
    e.track = firstSelectedTrack(ed);
    writePlain(ed, std::move(e));
  });
}

void insertNoteOff(dialog&, patternEditor& ed, player*) { writePlain(ed, trackEvent{.Type = noteOffEvent}); }

void dialogInsertPitchBend(dialog& d, patternEditor& ed, player*) {
  d.askKey("Bend to key...", [&d, &ed](const std::string& key) {
    const keymap* km = ed.song->Keymap.get();
    // A song without a keymap ends in the same message as an unknown key. The pitch found is
    // stored as it is, without the clamp that notes get.
    auto pitch = km ? pitchFromString(*km, key, ed.refPitch) : std::nullopt;
    if (!pitch) return d.message("Key not in keymap.");
    writeNamed(ed, trackEvent{.Type = pitchBendEvent, .FloatData = *pitch});
  });
}

void dialogInsertProgramChange(dialog& d, patternEditor& ed, player* p) {
  auto list = listForMode(d, ed, p, programTargets);
  if (!list) return;
  // Program 1 to 128, then the bank select MSB and LSB.
  d.getNamedInts("Program:", {1, 0, 0}, *list, [&ed](std::vector<int64_t> v) {
    trackEvent e{.Type = programChangeEvent};
    // The typed number counts from 1 and the stored byte from 0, so a lone 5 becomes the bytes 4,
    // 0, 0.
    e.ByteData1 = byte(v[0] - 1);
    e.ByteData2 = valueOr0(v, 1);
    e.ByteData3 = valueOr0(v, 2);
    writePlain(ed, std::move(e));
  });
}

// One event type holds two forms of tempo: an absolute BPM in FloatData, or a ratio in the two
// data bytes. The ratio 3 to 2 is stored as 3 and 2 and turns 120 BPM into 180.
void dialogInsertTempoChange(dialog& d, patternEditor& ed, player*) {
  d.getTempo(
      "Tempo (BPM):", 0.01, unbounded,
      [&d, &ed](double bpm) {
        // An infinite tempo could not be saved in the song file.
        if (std::isinf(bpm)) return d.message("Invalid syntax.");
        writePlain(ed, trackEvent{.Type = tempoChangeEvent, .FloatData = bpm});
      },
      [&d, &ed](uint64_t a, uint64_t b) {
        // Both terms are stored as bytes, and the tempo is multiplied by a / b.
        if (a > 255) return d.message("Value must be in range [0, 255].");
        // b is the divisor, so its range starts at 1.
        if (b < 1 || b > 255) return d.message("Value must be in range [1, 255].");
        writePlain(ed, trackEvent{.Type = tempoChangeEvent, .ByteData1 = byte(a), .ByteData2 = byte(b)});
      });
}

void dialogInsertControlChange(dialog& d, patternEditor& ed, player*) {
  d.getInt("Controller value:", 0, 127, [&ed](int64_t v) {
    writePlain(ed, trackEvent{.Type = controlChangeEvent, .ByteData1 = ed.controller, .ByteData2 = byte(v)});
  });
}

void dialogInsertAftertouch(dialog& d, patternEditor& ed, player*) {
  d.getNamedInts("Channel pressure:", {0}, {}, [&ed](std::vector<int64_t> v) {
    writePlain(ed, trackEvent{.Type = channelPressureEvent, .ByteData1 = byte(v[0])});
  });
}

void dialogInsertText(dialog& d, patternEditor& ed, player*) {
  d.getNamedInts("Meta-event type:", {0}, textTypeTargets(), [&d, &ed](std::vector<int64_t> v) {
    int64_t type = v[0];
    // Checked before the second prompt opens, so that no text is typed for a type that would be
    // refused. The type is then copied into the inner callback, which must not depend on the outer
    // one's locals.
    if (type < 1 || type > 9) return d.message("Value must be in range [1, 9].");
    d.open("Text:", 100, [&ed, type](const std::string& text) {
      writePlain(ed, trackEvent{.Type = textEvent, .ByteData1 = byte(type), .TextData = text});
    });
  });
}

void dialogInsertReleaseLen(dialog& d, patternEditor& ed, player*) {
  d.getFloat("Release length in beats:", -unbounded, unbounded, [&d, &ed](double beats) {
    // An infinite length could not be saved in the song file.
    if (std::isinf(beats)) return d.message("Invalid syntax.");
    writePlain(ed, trackEvent{.Type = releaseLenEvent, .FloatData = beats});
  });
}

void dialogInsertMidiRange(dialog& d, patternEditor& ed, player*) {
  d.getInt("Minimum MIDI channel:", 1, 16, [&d, &ed](int64_t lo) {
    // The first answer is the lower limit of the second prompt, which keeps the range from being
    // reversed. Channels are typed from 1 and stored from 0: 3 and 10 become 2 and 9.
    d.getInt("Maximum MIDI channel:", lo, 16, [&ed, lo](int64_t hi) {
      writePlain(ed, trackEvent{.Type = midiRangeEvent, .ByteData1 = byte(lo - 1), .ByteData2 = byte(hi - 1)});
    });
  });
}

void dialogInsertMidiOutput(dialog& d, patternEditor& ed, player*) {
  d.getInt("Index of MIDI output in settings.csv list:", 0, 127, [&ed](int64_t index) {
    // The index is stored as typed; it is not compared here with the outputs that are open.
    writePlain(ed, trackEvent{.Type = midiOutputEvent, .ByteData1 = byte(index)});
  });
}

void dialogInsertMidiMode(dialog& d, patternEditor& ed, player*) {
  d.getNamedInts("MIDI mode:", {0}, midiModeTargets(), [&ed](std::vector<int64_t> v) {
    writePlain(ed, trackEvent{.Type = midiModeEvent, .ByteData1 = byte(v[0])});
  });
}

// The event needs three answers, so each callback opens the next prompt and passes the earlier
// answers on by value. Nothing is written before the last one; mode 1, time 5 and level 3 give the
// bytes 1, 5 and 3.
void dialogInsertMt32Reverb(dialog& d, patternEditor& ed, player*) {
  d.getInt("Mode (0-3 = room, hall, plate, tap delay):", 0, 3, [&d, &ed](int64_t mode) {
    d.getInt("Time (0-7):", 0, 7, [&d, &ed, mode](int64_t time) {
      d.getInt("Level (0-7):", 0, 7, [&ed, mode, time](int64_t level) {
        writePlain(ed, trackEvent{.Type = mt32ReverbEvent,
                                  .ByteData1 = byte(mode),
                                  .ByteData2 = byte(time),
                                  .ByteData3 = byte(level)});
      });
    });
  });
}

void dialogSetController(dialog& d, patternEditor& ed, player* p) {
  auto list = listForMode(d, ed, p, controllerTargets);
  if (!list) return;
  d.getNamedInts("Controller index:", {0}, *list, [&ed](std::vector<int64_t> v) { ed.controller = byte(v[0]); });
}

}  // namespace orel
