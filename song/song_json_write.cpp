// The song as JSON, in the stored form: keys in a fixed order, zero fields left out.

#include "formats/json_writer.h"
#include "song/song_file.h"
#include "tuning/keymap.h"

namespace orel {

namespace {

// Of the calls here only number() has its error checked, and a failure returns with the object
// still open, so a caller must pass the error up and not go on writing.
error writePitch(jsonWriter& w, const pitchSrc& p) {
  w.beginObject();
  // A NaN compares unequal to zero and so still reaches number(), while negative zero counts as
  // zero and is left out.
  if (p.Float != 0) {
    w.key("Float");
    if (auto err = w.number(p.Float); err.failed()) return err;
  }
  w.key("Ints");
  w.beginArray();
  w.integer(p.Ints[0]);
  w.integer(p.Ints[1]);
  w.endArray();
  if (p.IsEdx) {
    w.key("IsEdx");
    w.boolean(true);
  }
  w.endObject();
  return {};
}

error writeKeymap(jsonWriter& w, const keymap& km) {
  w.beginObject();
  w.key("Name");
  w.string(km.Name);
  w.key("Items");
  // A keymap without keys is stored as null, not as an empty array; a track without events follows
  // the same rule.
  if (km.Items.empty()) {
    w.null();
  } else {
    w.beginArray();
    for (const auto& k : km.Items) {
      w.beginObject();
      w.key("Key");
      w.string(k.Key);
      w.key("IsMod");
      w.boolean(k.IsMod);
      w.key("Interval");
      if (auto err = w.number(k.Interval); err.failed()) return err;
      w.key("Name");
      w.string(k.Name);
      w.key("PitchSrc");
      if (k.PitchSrc) {
        if (auto err = writePitch(w, *k.PitchSrc); err.failed()) return err;
      } else {
        w.null();
      }
      w.endObject();
    }
    w.endArray();
  }
  w.endObject();
  return {};
}

error writeEvent(jsonWriter& w, const trackEvent& e) {
  w.beginObject();
  w.key("Tick");
  w.integer(e.Tick);
  w.key("Type");
  w.integer(e.Type);
  if (e.FloatData != 0 || e.FloatData != e.FloatData) {  // NaN too, so that it fails
    w.key("FloatData");
    if (auto err = w.number(e.FloatData); err.failed()) return err;
  }
  // A byte of 0 leaves no key behind, so a reader has to take a missing one as 0; Tick and Type
  // are written even at 0.
  if (e.ByteData1) {
    w.key("ByteData1");
    w.integer(e.ByteData1);
  }
  if (e.ByteData2) {
    w.key("ByteData2");
    w.integer(e.ByteData2);
  }
  if (e.ByteData3) {
    w.key("ByteData3");
    w.integer(e.ByteData3);
  }
  if (!e.TextData.empty()) {
    w.key("TextData");
    w.string(e.TextData);
  }
  w.endObject();
  return {};
}

}  // namespace

// Appends to out without clearing it. On an error it returns midway, so out may end in unfinished
// text that the caller must discard.
error encodeSongJSON(const song& s, std::string& out) {
  size_t events = 0;
  for (const auto& t : s.Tracks) events += t->Events.size();
  // For 1,000 events this asks for 64,256 bytes beyond the text already there; a longer result
  // still fits, as the string grows.
  out.reserve(out.size() + 256 + 64 * events);  // about the size of a typical event object
  jsonWriter w(out);
  w.beginObject();
  w.key("Title");
  w.string(s.Title);
  w.key("Tracks");
  w.beginArray();
  for (const auto& t : s.Tracks) {
    w.beginObject();
    w.key("Channel");
    w.integer(t->Channel);
    w.key("Events");
    if (t->Events.empty()) {
      w.null();
    } else {
      w.beginArray();
      for (const auto& e : t->Events)
        if (auto err = writeEvent(w, e); err.failed()) return err;
      w.endArray();
    }
    // Written only when set: a track without them is stored as before they existed.
    if (!t->Name.empty()) {
      w.key("Name");
      w.string(t->Name);
    }
    if (t->Mute) {
      w.key("Mute");
      w.boolean(true);
    }
    if (t->Solo) {
      w.key("Solo");
      w.boolean(true);
    }
    w.endObject();
  }
  w.endArray();
  w.key("Keymap");
  if (s.Keymap) {
    if (auto err = writeKeymap(w, *s.Keymap); err.failed()) return err;
  } else {
    w.null();
  }
  w.key("MidiMode");
  // Mode 0 is written too, unlike the zero fields left out above.
  w.integer(s.MidiMode.load());
  w.endObject();
  out += '\n';
  return {};
}

}  // namespace orel
