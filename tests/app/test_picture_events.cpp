/*
 * Checks which SDL events call for a new frame, using a table of events with the dialog and menu
 * flags and the expected answer. A type recurs where its answer depends on that state: motion
 * counts over an open menu bar or with the left button held, but a left drag under a dialog does
 * not.
 */
#include "app/picture_events.h"

#include <gtest/gtest.h>

namespace orel {
namespace {

SDL_Event event(uint32_t type, uint32_t buttons = 0) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union, so the button state is written only where the type makes it valid.
  if (type == SDL_MOUSEMOTION) e.motion.state = buttons;
  return e;
}

TEST(PictureEvents, OnlyEventsThatCanChangeTheScreenAskForAFrame) {
  struct row {
    const char* what;
    SDL_Event e;
    bool dialog, menu, changes;
  } rows[] = {
      {"key press", event(SDL_KEYDOWN), false, false, true},
      {"key release", event(SDL_KEYUP), false, false, false},
      {"key release in a dialog", event(SDL_KEYUP), true, false, true},
      {"text outside a dialog", event(SDL_TEXTINPUT), false, false, false},
      {"text in a dialog", event(SDL_TEXTINPUT), true, false, true},
      {"motion", event(SDL_MOUSEMOTION), false, false, false},
      {"motion over an open menu bar", event(SDL_MOUSEMOTION), false, true, true},
      {"drag", event(SDL_MOUSEMOTION, SDL_BUTTON_LMASK), false, false, true},
      {"right-button drag", event(SDL_MOUSEMOTION, SDL_BUTTON_RMASK), false, false, false},
      {"drag under a dialog", event(SDL_MOUSEMOTION, SDL_BUTTON_LMASK), true, false, false},
      {"click", event(SDL_MOUSEBUTTONDOWN), false, false, true},
      {"wheel", event(SDL_MOUSEWHEEL), false, false, true},
      {"window event", event(SDL_WINDOWEVENT), false, false, true},
  };
  for (const auto& r : rows) EXPECT_EQ(eventChangesPicture(r.e, r.dialog, r.menu), r.changes) << r.what;
}

}  // namespace
}  // namespace orel
