// orelune-tool import IN.mid OUT.orel [--bend N] [--snap KEYMAP]: a MIDI file as a song file.

#include <iostream>

#include "platform/numbers.h"
#include "settings/settings.h"
#include "song/event_text.h"
#include "song/midi_import.h"
#include "song/note_bends.h"
#include "song/song_file.h"
#include "tools/tool.h"
#include "tuning/keymap.h"
#include "tuning/pitch_snap.h"

namespace orel::tool {
namespace {

// Turns a MIDI file into a song file, optionally moving its notes to the nearest pitches of a
// second keymap. All arguments are checked first, then the keymaps are loaded, the file is
// imported and the notes are moved in memory. Writing the song comes last, so a failure in an
// earlier step leaves the output path untouched.
constexpr const char* usage = "usage: orelune-tool import IN.mid OUT.orel [--bend N] [--snap KEYMAP]";

int runImport(const args& a) {
  std::vector<std::string> paths;
  midiImportOptions options;
  std::string snapKeymap;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] == "--bend" && i + 1 < a.size()) {
      auto n = parseFloat(a[++i]);
      // The negated range also turns down a NaN, for which both comparisons are false. 127 passes,
      // 0 does not.
      if (!n.ok() || !(n.value > 0 && n.value <= 127))
        return fail("the bend range must be a number of semitones above 0 and at most 127: " + a[i]);
      options.bendSemitones = n.value;
    } else if (a[i] == "--snap" && i + 1 < a.size()) {
      snapKeymap = a[++i];
    } else if (a[i].starts_with("--")) {
      // An option given last, without its value, ends up here as well as an unknown one.
      return fail(usage);
    } else {
      paths.push_back(a[i]);
    }
  }
  if (paths.size() != 2) return fail(usage);
  settings cfg = loadSettings([](const std::string&) {});  // the settings file is optional here
  // The song keeps the keymap in force; its notes are named by it.
  auto [km, kmErr] = newKeymap(cfg.DefaultKeymap);
  // Only a warning: the import goes on with the keymap returned beside the error. A bad --snap
  // keymap, in contrast, ends the command.
  if (kmErr.failed()) std::cerr << kmErr.text << "\n";
  std::optional<pitchSnapper> snap;
  if (!snapKeymap.empty()) {
    auto [target, err] = newKeymap(snapKeymap);
    if (err.failed()) return fail(err.text);
    auto s = pitchSnapper::of(*target, 60);
    if (s.failed()) return fail(s.err().text);
    snap = *s;
  }
  auto m = importMidiFile(paths[0], km, options);
  if (m.failed()) return fail(m.err().text);
  song& s = *m->song;
  if (snap) {
    for (auto& t : s.Tracks)
      for (uint32_t p = 0; p < t->Events.size(); p++) {
        trackEvent& e = t->Events[p];
        if (e.Type != noteOnEvent) continue;
        double to = snap->nearest(e.FloatData);
        // The note's glides move with it.
        for (uint32_t b : bendsOfNote(*t, p)) t->Events[b].FloatData += to - e.FloatData;
        // Assigned after the bends, whose shift is measured from the old pitch. A note at 60.3
        // moved to 60 shifts its bends by -0.3; with the note set first, the shift would be 0.
        e.FloatData = to;
      }
    // Names follow pitches, so they are made again once all the notes have moved.
    renameNotes(s);
  }
  if (auto err = writeSongFile(s, paths[1]); err.failed()) return fail(err.text);
  std::cout << describeImport(*m, paths[0]) << "\n";
  return 0;
}

// Constructing this object is what adds the command to the registry; main finds it there by the
// name "import".
const registration importReg(
    {"import", "IN.mid OUT.orel [--bend N] [--snap KEYMAP]", "import a MIDI file as a song file", runImport,
     "Reads a Standard MIDI File of format 0 or 1 and writes the song file OUT.orel. Every note gets the exact "
     "pitch the file gave it: its key as the channel's MIDI Tuning Standard tuning has it, plus the pitch bend at its "
     "note-on in the channel's bend range (RPN 0, 0; --bend N semitones until the file sets one, 2 by default). Bends "
     "during a note become pitch-bend events of it; channel 10 plays drum notes. Each MIDI channel becomes the virtual "
     "channel of the same number, its notes spread over as many tracks as it sounds at once. The song keeps the "
     "keymap of the setting DefaultKeymap.\n\n"
     "--snap KEYMAP moves every note to the nearest pitch of that keymap's MIDI map at root 60 (nearest in cents, a "
     "tie going up). A file that cannot be read is named in the message, which says what is wrong; nothing is "
     "written then."});

}  // namespace
}  // namespace orel::tool
