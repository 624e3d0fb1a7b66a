#pragma once
// Moving part of a window's picture on the screen itself, in the X server
// (XCopyArea), so that a view that scrolls at every step sends the server only
// the rows that came into view or changed, instead of moving all its pixels
// here and sending them all again. Only Linux builds have it
// (screen_scroll_linux.cpp); in the portable build it is never available and
// the frame keeper moves the pixels itself.

#include <SDL.h>

namespace orel {

class screenScroll {
 public:
  // Nothing is moved where the window is not on X11, nor in the portable build.
  explicit screenScroll(SDL_Window* window);
  ~screenScroll();
  screenScroll(const screenScroll&) = delete;
  screenScroll& operator=(const screenScroll&) = delete;

  bool available() const { return gc_ != nullptr; }
  // Asks the server to move the picture in the area up by dy rows (down when
  // negative), after what was sent before; it goes out with what is sent next.
  void move(SDL_Rect area, int dy);
  // Once what was sent after the moves has reached the screen (SDL's update
  // waits for the server): whether they all moved the whole area. Not so where
  // the window was covered or off the screen: the area then holds garbage
  // until drawn whole.
  bool movedWhole();

 private:
  void* display_ = nullptr;  // Display*, kept out of this header with the X11 names
  unsigned long window_ = 0;
  void* gc_ = nullptr;
};

}  // namespace orel
