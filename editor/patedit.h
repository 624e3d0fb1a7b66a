#pragma once
// The pattern editor: the grid view of the song with its selection, division,
// scroll position, entry parameters, clipboard and undo history.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/clipboard.h"
#include "editor/history.h"
#include "platform/geometry.h"
#include "song/song.h"
#include "song/song_limits.h"
#include "text/theme.h"

union SDL_Event;
struct SDL_Renderer;

namespace orel {

struct printer;

struct selection {
  int minTrack = 0, maxTrack = 0;
  int64_t minTick = 0, maxTick = 0;
};

// Drawing colours and spacing: the theme's, as the grid uses them.
struct editorStyle {
  rgba colorBg1, colorBeat, colorPlayPos, colorSelect;
  int32_t margin = 6;

  static editorStyle of(const theme& t) { return {t.bg1, t.beat, t.playPos, t.select, t.margin}; }
};

// What a track's header shows within `cells` cells: its name, or "channel N"
// without one, cut with a final "..." where it is longer, and after it the marks
// of its flags, "M" muted and "S" soloed.
struct trackHeader {
  std::string label, marks;
};
trackHeader trackHeaderOf(const track& t, int cells);

struct patternEditor {
  orel::song* song = nullptr;
  orel::printer* printer = nullptr;
  int32_t scrollX = 0, scrollY = 0;
  int cursorTrackClick = 0, cursorTrackDrag = 0;
  int64_t cursorTickClick = 0, cursorTickDrag = 0;
  int division = 4;
  int32_t headerHeight = 0, beatWidth = 0, beatHeight = 0, trackWidth = 0;
  rect viewport;
  bool hasViewport = false;  // false until the first draw
  orel::clipboard clipboard;
  uint8_t velocity = 100;
  uint8_t controller = 1;
  double refPitch = 60.0;
  std::string refPitchDisplay;
  undoHistory history;
  bool followSong = false;
  int64_t prevPlayPos = 0;
  uint8_t offDivAlphaMod = 64;
  int shiftScrollMult = 4;
  editorStyle style;
  // Sounds a note or other event at once (on the player); unset, nothing sounds.
  std::function<void(const trackEvent&)> audition;
  // Sounds a note being recorded at once; the player, told so, does not sound it again
  // when playback reaches it. Unset, `audition` sounds it.
  std::function<void(const trackEvent&)> auditionRecorded;
  // Told after each change of the song's events, outside the song's mutex, so that a
  // player playing the song finds again what comes next.
  std::function<void()> edited;
  // What the song may hold (as a file may), and where an edit refused for passing it is told.
  songLimits limits;
  std::function<void(const std::string&)> refused;

  // Geometry from the printer's cell (W x H) and the margin.
  void computeSizes(int32_t cellW, int32_t cellH);

  selection getSelection() const;
  int64_t roundTickToDivision(int64_t tick) const;
  std::pair<int, int64_t> convertMouseCoords(int32_t x, int32_t y) const;
  void moveCursor(int trackDelta, int rowDelta);
  void fixCursor();
  void scrollToCursorIfOffscreen();
  void scrollToTick(int64_t tick);
  // Whether a frame drawn now would show the play position (or follow it) other
  // than the last frame did.
  bool playPositionMoved(int64_t playPos) const;
  // The part of the grid body the play band covers at a play position, as the
  // last frame laid the grid out (empty when it is off the body).
  rect playBandRows(int64_t playPos) const;
  // How many rows below an event's place its text reaches, as draw places it.
  int32_t textReach() const;
  void goToBeat(double beat);
  int64_t firstTickOnScreen() const;
  void addDivision(int delta);
  void multiplyDivision(double factor);
  void reset();

  // Mouse input in window coordinates, without SDL.
  void pointerPressed(int32_t x, int32_t y, bool shiftHeld);
  void pointerDragged(int32_t x, int32_t y, bool leftHeld);
  void wheelScrolled(int32_t steps, bool shiftHeld);

  // SDL entry points (editor/patedit_draw.cpp).
  void mouseMotion(const SDL_Event& e);
  void mouseButton(const SDL_Event& e);
  void mouseWheel(const SDL_Event& e);
  // onBg1: the caller cleared the area's rows to style.colorBg1 (from the
  // target's left edge, where the play band starts), so the band lies on plain colour.
  void draw(SDL_Renderer* renderer, rect area, int64_t playPos, bool onBg1 = false);

  // Editing, clipboard, history and transforms
  // Every change to the song is one editAction, applied by doEditAction (which
  // alone takes the song's mutex, and tells `edited` after) and recorded in the
  // history by doNewEditAction.

  // Applying and undoing (editor/patedit_apply.cpp).
  // Refuses (changing nothing) an action that would take the song past its limits.
  error doNewEditAction(editAction a);
  // The records of the tracks it removes take the names and flags those tracks
  // carried, so that putting them back restores them.
  void doEditAction(editAction& a);
  // The refusal (also told to `refused`) of an action that would pass the limits, or none.
  error refuseOverLimits(const editAction& a);
  // Names the events an action puts back (undo, redo, paste) by the keymap in
  // force: their texts were made under the keymap of their time.
  void nameByKeymap(editAction& a) const;
  error undo();
  error redo();
  void removeTrack(track& record, int indexCorrection);
  void addTrack(const track& record);
  void applyTickShift(const tickShift& s);
  void applyTrackShift(int min, int max, int offset);

  // Events and time (editor/patedit_edit.cpp).
  void writeEvent(trackEvent e);
  void writeSingleEvent(const trackEvent& e, int trackIndex, editAction& a, bool recorded = false);
  // Writes a recorded note or note-off at its tick on its track (e.track), over an
  // event at that tick; every write of a take joins one step of the history.
  void recordEvent(trackEvent e, int64_t tick);
  // The take ends (Stop): the next recorded note begins a new step.
  void endTake() { takeEntry_ = -1; }
  void deleteSelectedEvents();
  void insertDivision();
  void deleteDivision();
  void doNewTickShift(int direction);

  // Clipboard (editor/clipboard.cpp).
  void copy();
  void cut();
  void paste(bool mix);

  // Tracks (editor/patedit_tracks.cpp).
  void setTrackChannel(uint8_t channel);
  void insertTracks();
  void deleteTracks();
  void shiftTracks(int offset);
  // Names and flags of the selected tracks. They mark the song as changed but are
  // not steps of the undo history. Mute and solo: when any selected track lacks
  // the flag, all get it, else all lose it.
  void toggleMute();
  void toggleSolo();
  // An empty name clears it; a name that cannot be one changes nothing and is the error.
  error setTrackName(const std::string& name);

  // Selection transforms and the reference pitch (editor/transform_*.cpp).
  void transposeSelection(double interval);
  void multiplySelection(double factor);
  void varySelection(double magnitude);
  void interpolateSelection();
  // Moves every selected note to the nearest pitch of the keymap's MIDI map at the
  // root (a tie going up), in one undo step; refused for a keymap that maps no key.
  error snapSelectionToKeymap();
  void modifyRefPitch(double delta);
  void captureRefPitch();
  void updateRefPitchDisplay();

 private:
  void applyEditAction(editAction& a);
  // The positions of the events a frame shows in one track (editor/patedit_draw.cpp).
  std::vector<uint32_t> drawPositions_;
  // The play band's colour blended over colorBg1, as one renderer drew it.
  struct {
    SDL_Renderer* renderer = nullptr;
    rgba under, over, blended;
  } playBandOnBg1_;
  void fillPlayBand(SDL_Renderer* renderer, int32_t y, int32_t h, bool onBg1);
  void toggleFlag(bool track::*flag);
  // The history entry of the take being recorded, or -1.
  int takeEntry_ = -1;
};

}  // namespace orel
