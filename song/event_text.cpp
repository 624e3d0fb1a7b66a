/*
 * Builds the text shown for each event. Notes and pitch bends take their text from the keymap, so
 * it has to be made again when the keymap changes; the other kinds are formatted from their own
 * data alone. Single events ask the keymap directly, while whole lists share one noteNamer, and
 * both ways end in noteText so that the formats agree.
 */
#include "song/event_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/format.h"
#include "tuning/keymap.h"
#include "tuning/note_namer.h"

namespace orel {

const char* const pitchClassNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

const char* textTypeName(uint8_t type) {
  static const char* const names[10] = {"UNKNOWN", "text", "copy",   "title", "inst",
                                        "lyric",   "marker", "cue", "prog",  "device"};
  return type < 10 ? names[type] : "UNKNOWN";
}

std::string formatDrumPitch(uint8_t key) { return strprintf("%s%d", pitchClassNames[key % 12], key / 12); }

namespace {

// Renaming a whole song formats every note, so these avoid printf: to_chars
// gives the same digits as "%d" and "%.2f".
void appendInt(std::string& out, int v) {
  // A 32-bit int takes at most 11 characters, so the conversion cannot run out of room.
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void appendFloat2(std::string& out, double v) {
  // Infinity and NaN go through formatFloat2, so they are spelled as in the other texts that use
  // it.
  if (!std::isfinite(v)) {
    out += formatFloat2(v);
    return;
  }
  char buf[400];  // room for the largest double in fixed notation
  // The longest case is a sign, 309 digits, the point and two decimals: 313 characters.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  out.append(buf, r.ptr);
}

// The text of a note or pitch bend named `name`, or the numeric text when it is empty.
std::string noteText(const trackEvent& e, const std::string& name) {
  std::string out;
  if (e.Type == noteOnEvent) {
    // Without a name, pitch 60 at ByteData1 100 reads "on 60.00 100".
    if (name.empty()) {
      out = "on ";
      appendFloat2(out, e.FloatData);
    } else {
      out = name;
    }
    out += ' ';
    appendInt(out, e.ByteData1);
    return out;
  }
  // Every type other than note-on ends up here as a bend, so callers check isNamedKind first.
  out = "bend ";
  if (name.empty()) appendFloat2(out, e.FloatData);
  else out += name;
  return out;
}

std::string otherText(const trackEvent& e) {
  switch (e.Type) {
    case noteOffEvent: return "off";
    case controlChangeEvent: return strprintf("cc %d %d", e.ByteData1, e.ByteData2);
    case programChangeEvent:
      // Shown counting from 1, wrapped to a byte: 0 reads as 1, and 255 reads as 0.
      return strprintf("prog %d %d %d", (e.ByteData1 + 1) % 256, e.ByteData2, e.ByteData3);
    case tempoChangeEvent:
      // A FloatData of zero marks a tempo given as a ratio of the two bytes, such as "tempo 3:2".
      return e.FloatData != 0 ? "tempo " + formatFloat2(e.FloatData)
                              : strprintf("tempo %d:%d", e.ByteData1, e.ByteData2);
    case drumNoteEvent: return strprintf("dr %s %d", formatDrumPitch(e.ByteData1).c_str(), e.ByteData2);
    case keyPressureEvent: return strprintf("kp %d", e.ByteData1);
    case channelPressureEvent: return strprintf("af %d", e.ByteData1);
    case textEvent: return std::string(textTypeName(e.ByteData1)) + " \"" + e.TextData + "\"";
    case releaseLenEvent: return "@rel " + formatFloat2(e.FloatData);
    case midiRangeEvent: return strprintf("@chn %d %d", e.ByteData1 + 1, e.ByteData2 + 1);
    case midiOutputEvent: return strprintf("@out %d", e.ByteData1);
    case mt32ReverbEvent: return strprintf("rv %d %d %d", e.ByteData1, e.ByteData2, e.ByteData3);
    case midiModeEvent: return strprintf("@mode %s", midiModeName(e.ByteData1));
    default: return "UNKNOWN";
  }
}

bool isNamedKind(const trackEvent& e) { return e.Type == noteOnEvent || e.Type == pitchBendEvent; }

// Unlike renameNote, this also replaces the text of a pitch without a name, since noteText then
// writes the number.
void nameEvents(const noteNamer& namer, std::vector<trackEvent>& events) {
  for (auto& e : events)
    if (isNamedKind(e)) e.uiString = noteText(e, namer.notatePitch(true, e.FloatData));
}

}  // namespace

bool renameNote(trackEvent& e, const keymap& km) {
  if (!isNamedKind(e)) return false;
  std::string name = km.notatePitch(true, e.FloatData);
  if (name.empty()) return false;
  e.uiString = noteText(e, name);
  return true;
}

void setUiString(trackEvent& e, const keymap* km) {
  if (!isNamedKind(e)) {
    e.uiString = otherText(e);
    return;
  }
  // renameNote leaves the event alone when the pitch has no name, so the numeric text is set here
  // to keep an old name from staying on.
  if (km && !renameNote(e, *km)) e.uiString = noteText(e, "");
}

trackEvent newTrackEvent(trackEvent e, const keymap* km) {
  setUiString(e, km);
  return e;
}

void renameNotes(song& s) {
  if (!s.Keymap) return;
  // One naming table for the whole song: naming a pitch is then a few look-ups.
  noteNamer namer(*s.Keymap);
  for (auto& t : s.Tracks) nameEvents(namer, t->Events);
}

void renameEvents(std::vector<trackEvent>& events, const keymap* km) {
  // Building the naming table is wasted work for a list without notes or bends, an empty one
  // included.
  if (!km || std::none_of(events.begin(), events.end(), isNamedKind)) return;
  nameEvents(noteNamer(*km), events);
}

}  // namespace orel
