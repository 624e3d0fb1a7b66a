/*
 * Builds the menu table as labels paired with closures; building it performs no command. The
 * actions run later, when the menu code calls them, and work on the shared dialog, editor, song
 * and session state reached through the targets. Commands that need an answer go through the
 * prompt functions of the other command files, the rest call the editor or player directly. The
 * targets object must outlive the table, because many closures hold a reference to it.
 */
#include "app/commands.h"

#include "app/audio_export.h"
#include "app/edit_commands.h"
#include "app/file_commands.h"
#include "app/insert_commands.h"
#include "app/keymap_commands.h"
#include "app/midi_ports.h"
#include "app/play_commands.h"
#include "app/session_state.h"
#include "app/synth_commands.h"
#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "playback/player.h"
#include "tuning/keymap.h"
#include "ui/dialog.h"

namespace orel {

namespace {

// One entry of the table: its label, whether held keys repeat it, its action.
struct entry {
  // Points at a string literal in the table below, so an entry owns no text and needs no cleanup.
  const char* label;
  bool repeat;
  std::function<void()> action;
};

// Takes the entries by value so that each action can be moved into its menu item instead of
// copied. The items keep the order of the list.
menu makeMenu(const char* label, std::vector<entry> entries) {
  menu m;
  m.label = label;
  for (auto& e : entries) m.items.push_back({.label = e.label, .action = std::move(e.action), .repeat = e.repeat});
  return m;
}

// Lets a menu action signal without checking for a player itself: with a null player the signal is
// dropped. The tick stays 0 for the signals sent from this table.
void sendToPlayer(player* p, playerSignalType typ, int64_t tick = 0) {
  if (p) p->signal.send(playerSignal{.typ = typ, .tick = tick});
}

}  // namespace

std::vector<menu> buildCommandTable(commandTargets& t) {
  // The closures capture these two by reference. That stays valid after this function returns,
  // since the references stand for the targets' own objects and not for locals.
  dialog& d = t.dlg;
  patternEditor& ed = t.editor;
  // The pointer is copied into the closures now, so a player assigned to the targets after the
  // table is built is not seen by them. The render, recorder, loader and driver are read through t
  // when the action runs.
  player* pl = t.play;
  // Shows the error that an undo or redo returns. The entries hold their own copy of this lambda,
  // because the local one is gone by the time they run.
  auto undoRedo = [&d](error err) { d.messageIfErr(err); };

  std::vector<menu> menus;
  menus.push_back(makeMenu("File", {
      {"New", false, [&t, pl] { if (pl) dialogNew(t.dlg, t.state, t.sng, t.editor, *pl); }},
      {"Open...", false, [&t] { if (t.loader) dialogOpen(t.dlg, t.state, t.sng, *t.loader); }},
      {"Save as...", false, [&t] { dialogSaveAs(t.dlg, t.state, t.sng); }},
      {"Export MIDI...", false, [&t, pl] { if (pl) dialogExportMidi(t.dlg, t.state, t.sng, *pl); }},
      {"Import MIDI...", false, [&t, pl] { if (pl) dialogImportMidi(t.dlg, t.state, t.sng, t.editor, *pl); }},
      {"Export audio...", false,
       [&t, pl] {
         // renderSynth is handed on without being called, so the SoundFont and gain are those in
         // use when the file name is confirmed, not when the menu item is chosen.
         if (pl && t.render) dialogExportAudio(t.dlg, t.state, t.sng, *pl, *t.render, t.renderSynth);
       }},
      {"Quit", false,
       [&t] { askBeforeDiscarding(t.dlg, t.state.songFile, t.sng, [&t] { t.state.running = false; }); }},
  }));
  // From cursor starts at the earlier end of a dragged selection: clicked at tick 960 and dragged
  // back to 480, it plays from 480. The recorder goes along with every way of starting playback.
  menus.push_back(makeMenu("Play", {
      {"From start", false, [pl, &t] { if (pl) playFrom(*pl, 0, t.rec); }},
      {"From top of screen", false, [pl, &ed, &t] { if (pl) playFrom(*pl, ed.firstTickOnScreen(), t.rec); }},
      {"From cursor", false,
       [pl, &ed, &t] { if (pl) playFrom(*pl, std::min(ed.cursorTickClick, ed.cursorTickDrag), t.rec); }},
      {"Stop", false,
       [pl, &t, &ed] {
         // Each part is checked by itself, so Stop still clears the notes and ends the take
         // without a player.
         if (pl) pl->stop();
         // The audio export refuses to start while a render runs and tells the user that Play >
         // Stop ends it. This call keeps that promise.
         if (t.render) t.render->cancel();
         // Both note entries are cleared, the one on the song's keymap and the percussion one, as
         // either may hold notes that are still active. Each may be null.
         for (noteEntry* entry : {t.songEntry, t.percEntry})
           if (entry) entry->clearActiveNotes();
         ed.endTake();
       }},
      {"Loop", false, [pl, &t, &d, &ed] { if (pl) playLoop(d, t.sng, ed, *pl, t.rec); }},
      {"Record", false,
       [&t, &ed] {
         // The take is ended whichever way the switch goes, so turning recording on never
         // continues an earlier take.
         if (!t.rec) return;
         t.rec->on = !t.rec->on;
         ed.endTake();
       }},
      {"Metronome", false, [pl] { if (pl) pl->metronome = !pl->metronome; }},
  }));
  // The first argument of moveCursor counts tracks and the second divisions, negative towards the
  // previous one. All four repeat while their key is held.
  menus.push_back(makeMenu("Select", {
      {"Previous division", true, [&ed] { ed.moveCursor(0, -1); }},
      {"Next division", true, [&ed] { ed.moveCursor(0, 1); }},
      {"Previous track", true, [&ed] { ed.moveCursor(-1, 0); }},
      {"Next track", true, [&ed] { ed.moveCursor(1, 0); }},
  }));
  // The player pointer is passed on unchecked, so these functions receive null when there is no
  // player.
  menus.push_back(makeMenu("Insert", {
      {"Note...", false, [&d, &ed, pl] { dialogInsertNote(d, ed, pl); }},
      {"Drum note...", false, [&d, &ed, pl] { dialogInsertDrumNote(d, ed, pl); }},
      {"Note off", false, [&d, &ed, pl] { insertNoteOff(d, ed, pl); }},
      {"Pitch bend...", false, [&d, &ed, pl] { dialogInsertPitchBend(d, ed, pl); }},
      {"Program change...", false, [&d, &ed, pl] { dialogInsertProgramChange(d, ed, pl); }},
      {"Tempo change...", false, [&d, &ed, pl] { dialogInsertTempoChange(d, ed, pl); }},
      {"Controller change...", false, [&d, &ed, pl] { dialogInsertControlChange(d, ed, pl); }},
      {"Aftertouch...", false, [&d, &ed, pl] { dialogInsertAftertouch(d, ed, pl); }},
      {"Text...", false, [&d, &ed, pl] { dialogInsertText(d, ed, pl); }},
      {"Release length...", false, [&d, &ed, pl] { dialogInsertReleaseLen(d, ed, pl); }},
      {"MIDI channel range...", false, [&d, &ed, pl] { dialogInsertMidiRange(d, ed, pl); }},
      {"MIDI output index...", false, [&d, &ed, pl] { dialogInsertMidiOutput(d, ed, pl); }},
      {"MIDI mode...", false, [&d, &ed, pl] { dialogInsertMidiMode(d, ed, pl); }},
      {"MT-32 global reverb...", false, [&d, &ed, pl] { dialogInsertMt32Reverb(d, ed, pl); }},
  }));
  // Paste and Mix paste share one method and differ only in its flag. Undo and Redo are the only
  // entries here that repeat with a held key, so one long press cannot cut, paste or delete
  // divisions several times.
  menus.push_back(makeMenu("Edit", {
      {"Go to beat...", false, [&d, &ed] { dialogGoToBeat(d, ed); }},
      {"Delete events", false, [&ed] { ed.deleteSelectedEvents(); }},
      {"Undo", true, [&ed, undoRedo] { undoRedo(ed.undo()); }},
      {"Redo", true, [&ed, undoRedo] { undoRedo(ed.redo()); }},
      {"Cut", false, [&ed] { ed.cut(); }},
      {"Copy", false, [&ed] { ed.copy(); }},
      {"Paste", false, [&ed] { ed.paste(false); }},
      {"Mix paste", false, [&ed] { ed.paste(true); }},
      {"Insert division", false, [&ed] { ed.insertDivision(); }},
      {"Delete division", false, [&ed] { ed.deleteDivision(); }},
      {"Transpose...", false, [&d, &ed] { dialogTranspose(d, ed); }},
      {"Interpolate", false, [&ed] { ed.interpolateSelection(); }},
      {"Multiply...", false, [&d, &ed] { dialogMultiply(d, ed); }},
      {"Vary...", false, [&d, &ed] { dialogVary(d, ed); }},
      {"Snap to keymap", false, [&d, &ed] { d.messageIfErr(ed.snapSelectionToKeymap()); }},
  }));
  // An octave is a step of 12 in the reference pitch. The steps by one division repeat while held,
  // but halving and doubling do not, since a held key would run through the range in a moment.
  menus.push_back(makeMenu("Status", {
      {"Toggle keyjazz", false, [&t] { t.state.keyjazz = !t.state.keyjazz; }},
      {"Decrease octave", true, [&ed] { ed.modifyRefPitch(-12); }},
      {"Increase octave", true, [&ed] { ed.modifyRefPitch(12); }},
      {"Capture root pitch", false, [&ed] { ed.captureRefPitch(); }},
      {"Set velocity...", false, [&d, &ed] { dialogSetVelocity(d, ed); }},
      {"Set controller...", false, [&d, &ed, pl] { dialogSetController(d, ed, pl); }},
      {"Set division...", false, [&d, &ed] { dialogSetDivision(d, ed); }},
      {"Decrease division", true, [&ed] { ed.addDivision(-1); }},
      {"Increase division", true, [&ed] { ed.addDivision(1); }},
      {"Halve division", false, [&ed] { ed.multiplyDivision(0.5); }},
      {"Double division", false, [&ed] { ed.multiplyDivision(2); }},
      {"Toggle song follow", false, [&ed] { ed.followSong = !ed.followSong; }},
  }));
  // The editor goes only to the entries that load, import, remap or generate a keymap. Saving,
  // exporting, displaying and the key signature need just the song.
  menus.push_back(makeMenu("Keymap", {
      {"Load...", false, [&d, &t, &ed] { dialogLoadKeymap(d, t.sng, ed); }},
      {"Save as...", false, [&d, &t] { dialogSaveKeymap(d, t.sng); }},
      {"Import Scala scale...", false, [&d, &t, &ed] { dialogImportScala(d, t.sng, ed); }},
      {"Export Scala scale...", false, [&d, &t] { dialogExportScala(d, t.sng); }},
      {"Remap key...", false, [&d, &t, &ed] { dialogRemapKey(d, t.sng, ed); }},
      {"Generate equal division...", false, [&d, &t, &ed] { dialogGenerateEqualDivision(d, t.sng, ed); }},
      {"Generate rank-2 scale...", false, [&d, &t, &ed] { dialogGenerateRank2(d, t.sng, ed); }},
      {"Generate isomorphic layout...", false, [&d, &t, &ed] { dialogGenerateIsomorphic(d, t.sng, ed); }},
      {"Display as CSV", false, [&d, &t] { dialogDisplayKeymap(d, t.sng); }},
      {"Show tuning", false, [&d, &t] { dialogShowTuning(d, t.sng); }},
      {"Change key signature...", false, [&d, &t] { dialogKeySignature(d, t.sng); }},
  }));
  menus.push_back(makeMenu("Track", {
      {"Set channel...", false, [&d, &ed] { dialogTrackSetChannel(d, ed); }},
      {"Insert", false, [&ed] { ed.insertTracks(); }},
      {"Delete", false, [&ed] { ed.deleteTracks(); }},
      {"Move left", true, [&ed] { ed.shiftTracks(-1); }},
      {"Move right", true, [&ed] { ed.shiftTracks(1); }},
      // A track that falls silent ends its note at once.
      {"Mute", false,
       [&ed, pl] {
         // The mute state changes before the signal goes out, so a player that reacts at once
         // already finds the new state. The signal is sent on unmuting too, and it names no track.
         ed.toggleMute();
         sendToPlayer(pl, signalSilence);
       }},
      {"Solo", false,
       [&ed, pl] {
         ed.toggleSolo();
         sendToPlayer(pl, signalSilence);
       }},
      {"Name...", false, [&d, &ed] { dialogTrackName(d, ed); }},
  }));
  // Gives the port listings a plain function to send their text to, so they need not know the
  // dialog. Both entries copy it.
  auto messageTo = [&d](const std::string& text) { d.message(text); };
  menus.push_back(makeMenu("MIDI", {
      {"Display available inputs", false,
       [&t, messageTo] {
         // Without a driver this entry does nothing, while the outputs entry still runs and is
         // handed the null driver along with the SoundFont name, empty when there are no ports.
         if (t.driver) dialogMidiInputs(messageTo, *t.driver);
       }},
      {"Display available outputs", false,
       [&t, messageTo] { dialogMidiOutputs(messageTo, t.driver, t.ports ? t.ports->soundFont : ""); }},
      {"Choose SoundFont...", false, [&d, &t] { dialogChooseSoundFont(d, t.ports); }},
      {"Send pitch bend sensitivity RPN", false, [pl] { sendToPlayer(pl, signalBendRPN); }},
      {"Send system on", false,
       [pl] {
         // The order matters: a system-on message resets a synth's pitch bend range, so the
         // sensitivity is sent after it. The other way round, the range just set would be lost.
         sendToPlayer(pl, signalSystemOn);
         sendToPlayer(pl, signalBendRPN);
       }},
      {"Cycle mode", false, [pl] { sendToPlayer(pl, signalCycleMode); }},
  }));
  return menus;
}

}  // namespace orel
