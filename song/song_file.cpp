#include "song/song_file.h"

#include <mutex>

#include "platform/files.h"
#include "platform/zlib_stream.h"
#include "song/event_text.h"
#include "tuning/keymap.h"

namespace orel {

error song::write(std::string& sink) {
  {
    // The stored interval always agrees with the exact pitch.
    std::lock_guard lock(mu);
    if (Keymap)
      for (auto& k : Keymap->Items)
        if (k.PitchSrc) k.Interval = k.PitchSrc->semitones();
  }
  std::string text;
  if (auto err = encodeSongJSON(*this, text)) return err;
  return zlibCompress(text, sink);
}

error song::read(std::string_view source) {
  auto text = zlibDecompress(source);
  if (!text) return text.err();
  song decoded;
  if (auto err = decodeSongJSON(*text, decoded)) return err;
  repairDecodedSong(decoded);
  std::lock_guard lock(mu);
  replaceContents(std::move(decoded));
  return {};
}

void repairDecodedSong(song& s) {
  if (!s.Keymap) s.Keymap = newEmptyKeymap("none");
  keymap& km = *s.Keymap;
  // Files from before exact pitches were stored hold only the interval.
  for (auto& k : km.Items)
    if (!k.PitchSrc) {
      auto p = std::make_shared<pitchSrc>();
      p->Float = k.Interval;
      k.PitchSrc = std::move(p);
    }
  km.setMidiPattern();
  km.keySig.clear();
  // Every part of the program counts on at least one track.
  if (s.Tracks.empty()) s.Tracks.push_back(newTrack(0));
  for (size_t i = 0; i < s.Tracks.size(); i++) {
    track& t = *s.Tracks[i];
    t.index = static_cast<int>(i);
    t.activeNote = 255;
    t.midiChannel = 255;
    t.pressure = 0;
    for (auto& e : t.Events) {
      e.track = static_cast<int>(i);
      if (e.Type != noteOnEvent && e.Type != pitchBendEvent) setUiString(e, &km);
    }
  }
  // Notes and bends: the same texts as setUiString gives, with one naming table for the whole song.
  renameNotes(s);
}

error readSongFile(song& s, const std::string& path) {
  auto data = readFile(path);
  if (!data) return data.err();
  return s.read(*data);
}

error writeSongFile(song& s, const std::string& path) {
  std::string data;
  if (auto err = s.write(data)) return err;
  return writeFileAtomic(path, data);
}

}  // namespace orel
