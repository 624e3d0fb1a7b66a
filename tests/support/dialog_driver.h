#pragma once
// Driving the prompt dialog in tests as a user would.

#include <string>

#include "ui/dialog.h"

namespace orel::testing {

// Types the text into the open dialog (a pass later than it opened) and presses Enter.
inline void answer(dialog& d, const std::string& text) {
  d.accept = true;
  d.input = text;
  d.updateCurTargets();
  d.keyPressed('\r', false);
}

// The message the dialog shows, or empty when it shows none.
inline std::string shownMessage(const dialog& d) { return d.shown && d.size == 0 ? d.prompt.front() : ""; }

}  // namespace orel::testing
