/*
 * Asks for a name or a confirmation and does the work in the prompt's callback, after the command
 * itself has returned. Session state carries the save and export names from one command to the
 * next, and its song file record tells whether changes would be lost. The song object is never
 * exchanged: new contents are moved into it under its mutex, so references held elsewhere stay
 * valid. New and Import stop the player before that swap and reset the editor after it.
 */
#include "app/file_commands.h"

#include <sys/stat.h>

#include <filesystem>

#include "app/audio_export.h"
#include "app/session_state.h"
#include "app/song_loader.h"
#include "audio/sound_file.h"
#include "editor/patedit.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/status.h"
#include "playback/export.h"
#include "playback/player.h"
#include "song/song.h"
#include "song/midi_import.h"
#include "song/song_file.h"
#include "tuning/keymap.h"
#include "ui/completion.h"
#include "ui/dialog.h"

namespace orel {

namespace {

// Creates a data-tree directory and its parents; a failure shows up in the
// following open instead.
void makeTreeDir(const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories(joinTreePath({name}), ignored);
}

// Writing the input directly does not refresh the completion list, so it is updated here. Call
// this after the prompt is opened.
void presetInput(dialog& d, const std::string& name) {
  d.input = name;
  d.updateCurTargets();
}

// The name without a final suffix, compared without letter case.
std::string withoutSuffix(const std::string& name, const std::string& suffix) {
  // If adding the suffix changes nothing, the name already ends in it and that many characters are
  // cut: "take.wav" without ".wav" gives "take".
  return addSuffixIfMissing(name, suffix) == name ? name.substr(0, name.size() - suffix.size()) : name;
}

// Whether the last element of the path has a suffix (a "." in it).
bool hasSuffix(const std::string& name) {
  // A dot in a directory name does not count: "v1.2/take" has no suffix, "take.flac" has one. A
  // leading dot does count, so ".take" has one as well.
  size_t sep = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  return dot != std::string::npos && (sep == std::string::npos || dot > sep);
}

}  // namespace

void dialogNew(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p) {
  // With unsaved changes the question that matters is whether to lose them.
  bool unsaved = ss.songFile.unsaved(s);
  d.askYesNo(unsaved ? "Discard unsaved changes? (y/n)" : "Create new song? (y/n)", [&ss, &s, &ed, &p] {
    p.stop();
    p.signal.send({.typ = signalResetVirtual});
    // The new song keeps the present keymap. It is built before the lock is taken, so the mutex is
    // held only for the swap.
    auto fresh = newSong(s.Keymap);
    {
      std::lock_guard lock(s.mu);
      s.replaceContents(std::move(*fresh));
    }
    ed.reset();
    ss.saveFilename.clear();
    ss.exportFilename.clear();
    // The empty path means that the song has no file yet. It is recorded after the swap, so the
    // fresh song starts without unsaved changes.
    ss.songFile.opened(s, "");
  });
}

void dialogOpen(dialog& d, sessionState& ss, song& s, songLoader& loader) {
  askBeforeDiscarding(d, ss.songFile, s, [&d, &ss, &s, &loader] {
    d.getPath("Load song:", "saves", ".orel", true, [&d, &ss, &s, &loader](const std::string& answer) {
      std::string name = addSuffixIfMissing(answer, ".orel");
      std::string path = joinTreePath({"saves", name});
      // Runs when the background load is done, long after this callback has returned, so it holds
      // its own copies of path and name. Until then the session keeps its former names. Answering
      // "tune" later gives "tune.orel" to save and "tune.mid" to export.
      auto loaded = [&ss, &s, path, name] {
        ss.songFile.opened(s, path);
        ss.saveFilename = name;
        ss.exportFilename = replaceSuffix(name, ".orel", ".mid");
      };
      if (auto err = loader.start(path, joinPath({"saves", name}), loaded); err.failed()) d.message(err.text);
    });
  });
}

void dialogSaveAs(dialog& d, sessionState& ss, song& s) {
  d.getPath("Save song as:", "saves", ".orel", false, [&d, &ss, &s](const std::string& answer) {
    std::string name = addSuffixIfMissing(answer, ".orel");
    // Remembered before anything is written, so after a failed save the next prompt offers the
    // same name again.
    ss.saveFilename = name;
    if (ss.exportFilename.empty()) ss.exportFilename = replaceSuffix(name, ".orel", ".mid");
    makeTreeDir("saves");
    // Changes made while the song is encoded (a mode cycled by the player) stay unsaved.
    uint64_t changes = s.changes.load();
    // The whole song is encoded in memory first; if that fails, an existing file of this name has
    // not been touched.
    std::string data;
    if (auto err = s.write(data); err.failed()) return d.message(err.text);
    std::string path = joinTreePath({"saves", name});
    if (auto err = writeFileAtomic(path, data); err.failed()) return d.message(err.text);
    ss.songFile.saved(changes, path);
    statusf("Wrote %s.", name.c_str());
  });
  presetInput(d, ss.saveFilename);
}

void dialogExportMidi(dialog& d, sessionState& ss, song& s, player& p) {
  d.getPath("Export song as:", "exports", ".mid", false, [&d, &ss, &s, &p](const std::string& answer) {
    std::string name = addSuffixIfMissing(answer, ".mid");
    ss.exportFilename = name;
    // A song without a save name gets one from the export: "tune.mid" suggests "tune.orel". An
    // existing save name is kept. The export does not mark the song as saved.
    if (ss.saveFilename.empty()) ss.saveFilename = replaceSuffix(name, ".mid", ".orel");
    p.stop();
    makeTreeDir("exports");
    // The file gets what the outputs get, each retuned by its own method.
    std::string leftOut = silentTracksNote(s);
    // The note on silent tracks is added to the error as well as to the success message, since
    // those tracks may explain either result.
    if (auto err = exportSMF(s, joinTreePath({"exports", name}), nullptr, p.options); err.failed())
      return d.message(leftOut.empty() ? err.text : err.text + " (" + leftOut + ")");
    if (leftOut.empty()) statusf("Wrote %s.", name.c_str());
    else statusf("Wrote %s (%s).", name.c_str(), leftOut.c_str());
  });
  presetInput(d, ss.exportFilename);
}

namespace {

const char* const midiSuffixes[] = {".mid", ".midi", ".smf"};

// Gathers the targets suffix by suffix, so those for ".mid" come first. A value found under
// several suffixes is listed once, at its first place.
std::vector<tabTarget> midiFileTargets(const std::string& input) {
  std::vector<tabTarget> out;
  for (const char* suffix : midiSuffixes) {
    auto found = isTypedPath(input) ? typedPathTargets(input, suffix) : treePathTargets("exports", suffix);
    for (auto& t : found)
      if (std::none_of(out.begin(), out.end(), [&t](const tabTarget& o) { return o.value == t.value; }))
        out.push_back(std::move(t));
  }
  return out;
}

void importMidiAnswer(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p, const std::string& answer) {
  // "tune" becomes "tune.mid" in exports, while "./tune.smf" keeps its suffix and is taken as a
  // path. The opened path has the home directory expanded; the shown one stays as typed.
  std::string name = hasSuffix(answer) ? answer : answer + ".mid";
  std::string path = isTypedPath(answer) ? expandHome(name) : joinTreePath({"exports", name});
  std::string shown = isTypedPath(answer) ? name : joinPath({"exports", name});
  d.getFloat("Bend range until the file sets one (semitones):", 0.01, 127, [&d, &ss, &s, &ed, &p, path, shown](double bend) {
    std::shared_ptr<keymap> km;
    {
      // Only the shared pointer is taken under the lock. The file is then read without holding the
      // mutex, and the keymap stays alive meanwhile.
      std::lock_guard lock(s.mu);
      km = s.Keymap;
    }
    midiImportOptions options;
    options.bendSemitones = bend;
    auto m = importMidiFile(path, km, options, shown);
    // Nothing has been changed yet, so a failed import leaves the song, the player and the file
    // names as they were.
    if (m.failed()) return d.message(m.err().text);
    std::string done = describeImport(*m, shown);  // before the song moves out of it
    p.stop();
    p.signal.send({.typ = signalResetVirtual});
    // A song of no file yet: its changes are unsaved until it is saved.
    ss.songFile.opened(s, "");
    {
      std::lock_guard lock(s.mu);
      s.replaceContents(std::move(*m->song));
    }
    ed.reset();
    // System on goes first because it resets the bend range that the second signal sets.
    p.signal.send({.typ = signalSystemOn});
    p.signal.send({.typ = signalBendRPN});
    // The suffix to replace is read from the path itself, so one of any length works:
    // "/x/Tune.midi" gives "Tune.orel", without its directory.
    ss.saveFilename = replaceSuffix(std::filesystem::path(path).filename().string(),
                                    std::filesystem::path(path).extension().string(), ".orel");
    ss.exportFilename.clear();
    statusf("%s", done.c_str());
  });
  presetInput(d, "2");
}

}  // namespace

void dialogImportMidi(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p) {
  askBeforeDiscarding(d, ss.songFile, s, [&d, &ss, &s, &ed, &p] {
    std::string prompt = "Import MIDI file:\nA name is looked up in " + joinTreePath({"exports"}) +
                         ";\na path (./x.mid, ~/x.mid, /x.mid) is taken from " + workingDirectory() + ".";
    d.getPath(prompt, "exports", ".mid", true, [&d, &ss, &s, &ed, &p](const std::string& answer) {
      if (answer.ends_with('/')) {
        // A directory chosen from the completion is entered, not imported.
        dialogImportMidi(d, ss, s, ed, p);
        d.input = answer;
        return d.updateCurTargets();
      }
      importMidiAnswer(d, ss, s, ed, p, answer);
    });
    // getPath was given ".mid" alone; this widens completion to the other MIDI suffixes and to
    // typed paths, and the list must then be rebuilt.
    d.targetsFor = midiFileTargets;
    d.updateCurTargets();
  });
}

void dialogExportAudio(dialog& d, sessionState& ss, song& s, player& p, backgroundRender& r,
                       const std::function<synthOptions()>& synthNow) {
  if (r.busy()) return d.message("A render of " + r.name() + " is running; Play > Stop ends it.");
  d.getPath("Export audio as:", "exports", ".wav", false, [&d, &ss, &s, &p, &r, synthNow](const std::string& answer) {
    // A name without a suffix becomes a WAV file. Any other suffix has to be one that
    // soundFileFormatFor accepts, or the export ends with its message.
    std::string name = hasSuffix(answer) ? answer : answer + ".wav";
    auto format = soundFileFormatFor(name);
    if (format.failed()) return d.message(format.err().text);
    // The audio file shares the export name with the MIDI file.
    std::string base = withoutSuffix(name, format.value() == soundFileFormat::flac ? ".flac" : ".wav");
    // "take.flac" is remembered as "take.mid", so the next MIDI export offers the same base name.
    ss.exportFilename = base + ".mid";
    if (ss.saveFilename.empty()) ss.saveFilename = base + ".orel";
    makeTreeDir("exports");
    std::unique_ptr<song> copy;
    {
      std::lock_guard lock(s.mu);
      // The render works on its own copy, so the lock is held only while copying and the song can
      // be edited while the render runs.
      copy = s.copy();
    }
    r.start(std::move(copy), joinTreePath({"exports", name}), name, synthNow(), p.options);
  });
  // The remembered "take.mid" is offered as "take.wav", even after a FLAC export. With no export
  // name the prompt starts empty.
  presetInput(d, ss.exportFilename.empty() ? "" : withoutSuffix(ss.exportFilename, ".mid") + ".wav");
}

}  // namespace orel
