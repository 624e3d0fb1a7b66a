#include "song/song_file.h"

#include <functional>
#include <mutex>
#include <new>

#include "song/event_text.h"
#include "tuning/keymap.h"

namespace orel {

error song::write(std::string& sink) {
  songSize size;
  {
    // The stored interval always agrees with the exact pitch.
    std::lock_guard lock(mu);
    if (Keymap)
      for (auto& k : Keymap->Items)
        if (k.PitchSrc) k.Interval = k.PitchSrc->semitones();
    size = measureSong(*this);
  }
  // A song past the limits would not open again.
  if (std::string why = overLimit(size); !why.empty())
    return error("The song is too large to save: it holds " + why + ", the most a song may hold");
  try {
    std::string text;
    if (auto err = encodeSongJSON(*this, text); err.failed()) return err;
    if (text.size() > defaultSongLimits.contentBytes)
      return error("The song is too large to save: it needs more than " + describeContentLimit());
    return zlibCompress(text, sink);
  } catch (const std::bad_alloc&) {
    return error("There is not enough memory to save the song");
  }
}

songReadFailure decodeSong(song& decoded, const byteSource& source, const songLimits& limits) {
  zlibReader zlib(source);
  byteSource content = [&zlib](char* buf, size_t n) { return zlib.read(buf, n); };
  songReadFailure failed;
  try {
    failed = decodeSongJSON(content, decoded, limits);
    // The rest of the stream is read too, for its checksum, but not kept.
    char rest[4096];
    uint64_t restBytes = 0;
    while (failed.fault == songFault::none) {
      auto n = zlib.read(rest, sizeof rest);
      if (n.failed() || *n == 0) break;
      if ((restBytes += *n) > limits.contentBytes) failed = {songFault::tooLarge, "more than " + describeContentLimit(limits)};
    }
  } catch (const std::bad_alloc&) {
    return {songFault::outOfMemory, "out of memory"};
  }
  // A fault of the zlib layer is the real one: the JSON decoder only saw its text end.
  switch (zlib.lastFault()) {
    case zlibReader::fault::none: break;
    case zlibReader::fault::empty: return {songFault::empty, "unexpected EOF"};
    case zlibReader::fault::notZlib: return {songFault::notSong, zlib.read(nullptr, 0).err().text};
    case zlibReader::fault::truncated: return {songFault::truncated, "unexpected EOF"};
    case zlibReader::fault::damaged: return {songFault::damaged, zlib.read(nullptr, 0).err().text};
    case zlibReader::fault::source: return {songFault::unreadable, zlib.read(nullptr, 0).err().text};
  }
  if (failed.fault != songFault::none) return failed;
  repairDecodedSong(decoded);
  decoded.indexTracks();  // here, so that the song's mutex is not held for it
  return {};
}

songReadFailure readSong(song& s, const byteSource& source, const songLimits& limits) {
  song decoded;
  if (auto f = decodeSong(decoded, source, limits); f.fault != songFault::none) return f;
  // The old contents land in `decoded` and are freed after the lock is released.
  std::lock_guard lock(s.mu);
  s.replaceContents(std::move(decoded));
  return {};
}

error song::read(std::string_view source) {
  auto f = readSong(*this, memorySource(source));
  return f.fault == songFault::none ? error() : error(f.reason);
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
    t.noteChannel = 255;
    t.noteOutput = 0;
    t.pressure = 0;
    for (auto& e : t.Events) {
      e.track = static_cast<int>(i);
      if (e.Type != noteOnEvent && e.Type != pitchBendEvent) setUiString(e, &km);
    }
  }
  // Notes and bends: the same texts as setUiString gives, with one naming table for the whole song.
  renameNotes(s);
}

namespace {

// The operating system's words for an error of the files layer ("open PATH: No such
// file or directory" gives "No such file or directory").
std::string osReason(const error& e, const std::string& path) {
  size_t at = e.text.find(path + ": ");
  return at == std::string::npos ? e.text : e.text.substr(at + path.size() + 2);
}

}  // namespace

error songFileError(const std::string& shown, const songReadFailure& f) {
  const std::string why = " (" + f.reason + ")";
  switch (f.fault) {
    case songFault::none: return {};
    case songFault::empty: return error(shown + " is empty: there is no song in it" + why);
    case songFault::notSong: return error(shown + " is not an Orelune song" + why);
    case songFault::truncated: return error(shown + " is cut short: the song in it is incomplete" + why);
    case songFault::damaged: return error(shown + " is damaged and cannot be read as a song" + why);
    case songFault::tooLarge:
      return error(shown + " is too large to open: it holds " + f.reason + ", the most a song may hold");
    case songFault::unreadable: return error("Could not read " + shown + why);
    case songFault::outOfMemory: return error("There is not enough memory to open " + shown);
  }
  return error(shown + why);
}

result<inputFile> openSongFile(const std::string& path, const std::string& shownName) {
  const std::string& shown = shownName.empty() ? path : shownName;
  auto file = inputFile::open(path);
  if (file.failed()) return error("Could not open " + shown + " (" + osReason(file.err(), path) + ")");
  return file;
}

error decodeSongFile(song& decoded, inputFile& file, const std::string& shownName,
                     const std::function<bool(size_t)>& onRead) {
  const std::string& shown = shownName.empty() ? file.path() : shownName;
  byteSource source = [&file, &onRead](char* buf, size_t n) -> result<size_t> {
    auto got = file.read(buf, n);
    if (got.ok() && onRead && !onRead(*got)) return error(songReadCancelled);
    return got;
  };
  auto f = decodeSong(decoded, source);
  if (f.fault == songFault::unreadable) f.reason = osReason(error(f.reason), file.path());
  return songFileError(shown, f);
}

error readSongFile(song& s, inputFile& file, const std::string& shownName) {
  song decoded;
  if (auto err = decodeSongFile(decoded, file, shownName); err.failed()) return err;
  std::lock_guard lock(s.mu);
  s.replaceContents(std::move(decoded));
  return {};
}

error readSongFile(song& s, const std::string& path, const std::string& shownName) {
  auto file = openSongFile(path, shownName);
  if (file.failed()) return file.err();
  return readSongFile(s, *file, shownName);
}

error writeSongFile(song& s, const std::string& path) {
  std::string data;
  if (auto err = s.write(data); err.failed()) return err;
  return writeFileAtomic(path, data);
}

}  // namespace orel
