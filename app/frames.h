#pragma once
// How frames reach the window. A frame is drawn whole, or, when only the play
// position moved, only in the rows the play band left and reached (and, when
// the view follows it, those that scrolled into view), over the last frame kept
// where it is drawn: with the software renderer the window's own pixels, and
// only those rows are sent to the screen; with other renderers a texture kept
// between frames, copied whole to the window. A renderer without render targets
// draws every frame whole.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/screen_scroll.h"
#include "platform/geometry.h"
#include "text/theme.h"

namespace orel {

struct patternEditor;

// Where a scroll moved the kept frame: nowhere (it must be drawn whole), in the
// pixels it is drawn from, or only on the screen (those pixels are then stale
// but in the rows drawn again, until a whole frame).
enum class moved { nowhere, pixels, screen };

// The pixels of the rows the play band covers, as the kept frame had them before
// the band was drawn there: when the band leaves those rows they are put back,
// not drawn again.
struct bandUnder {
  SDL_Rect rows{0, 0, 0, 0};  // where they are in the kept frame; empty: none kept
  std::vector<uint8_t> pixels;
  void drop() { rows = {0, 0, 0, 0}; }
};

class frameKeeper {
 public:
  frameKeeper(SDL_Window* window, SDL_Renderer* renderer);
  ~frameKeeper();
  frameKeeper(const frameKeeper&) = delete;
  frameKeeper& operator=(const frameKeeper&) = delete;

  // Starts a frame, drawn where frames are kept. Returns whether the last frame
  // is there, so that drawing some rows again makes the new one: not on the
  // first frame, after a change of size, or where frames cannot be kept.
  bool begin();
  // Moves the kept frame in the area up by dy rows (down when negative): on the
  // screen where the window system can, else in the pixels. The rows left
  // behind keep what they had; drawing goes on where frames are kept.
  moved scroll(SDL_Rect area, int dy);
  // The pixels of the kept frame where they can be read and written directly
  // (the software renderer's window, unless a scroll on the screen left them
  // stale), else null; flushed of what was drawn.
  SDL_Surface* pixels();
  // What lies under the play band in the kept frame; dropped with every frame not drawn over the last.
  bandUnder& under() { return under_; }
  // Shows the frame started: all of it.
  void showWhole();
  // Shows the frame started, in which only these rows were drawn (begin returned
  // true); with none, the screen stays as it is. False when a scroll on the
  // screen could not move all of it: the next frame must be drawn whole.
  bool showRows(std::span<const SDL_Rect> rows);

 private:
  void dropTextures();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool inWindow_ = false;  // the software renderer on the window's pixels, which stay between frames
  SDL_Texture* canvas_ = nullptr;
  SDL_Texture* spare_ = nullptr;  // where a texture frame moves to when the view scrolls
  int width_ = 0, height_ = 0;
  bool kept_ = false;  // the last frame is where this one is drawn
  bool onCanvas_ = false;
  bandUnder under_;
  std::optional<screenScroll> screen_;  // with the window's pixels on X11
  bool stale_ = false;                  // the pixels are behind the screen
};

// Moves the surface's pixels in the area up by dy rows (down when negative);
// the rows left behind keep what they had.
void scrollPixels(SDL_Surface* surface, SDL_Rect area, int dy);

// On a kept frame, draws again the rows the play band left (the editor's last
// play position) and reached (playPos), as a whole frame cleared to bg draws
// them, and returns those rows. With the kept frame's pixels, which the renderer
// draws into (else null), the rows it left are put back from `under` where it
// holds them, and what is under the rows it reaches is kept there first.
std::vector<SDL_Rect> redrawPlayBands(SDL_Renderer* renderer, patternEditor& editor, rect grid, int64_t playPos,
                                      rgba bg, SDL_Surface* pixels, bandUnder& under);

// On a kept frame of an editor that follows the play position: scrolls the view
// to playPos as a whole frame's draw does, moves the body with it (by `scroll`,
// which tells where it could), draws again the rows that came into view and
// those of the band, and returns the rows to show: the whole body when its
// pixels moved, those drawn when it moved on the screen; nothing when the frame
// must be drawn whole (the view is then as it was). Pixels and under as for
// redrawPlayBands.
std::optional<std::vector<SDL_Rect>> redrawFollowing(SDL_Renderer* renderer, patternEditor& editor, rect grid,
                                                     int64_t playPos, rgba bg,
                                                     const std::function<moved(SDL_Rect, int)>& scroll,
                                                     SDL_Surface* pixels, bandUnder& under);

}  // namespace orel
