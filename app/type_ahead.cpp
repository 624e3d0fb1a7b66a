/*
 * Keeps SDL events and MIDI messages in one queue, so that release can hand both kinds on in the
 * order they came.
 */
#include "app/type_ahead.h"

namespace orel {

bool typeAhead::holds(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

void typeAhead::hold(const SDL_Event& e) {
  if (held_.size() < most) held_.emplace_back(e);
}

void typeAhead::hold(const timedMidiBytes& m) {
  if (held_.size() < most) held_.emplace_back(m);
}

void typeAhead::release(const std::function<bool()>& open, const std::function<void(const SDL_Event&)>& event,
                        const std::function<void(const timedMidiBytes&)>& midi) {
  // Asked again before each item, because handling one may close the way for the rest.
  while (!held_.empty() && open()) {
    auto next = std::move(held_.front());
    // Removed before it is handled, so a handler can hold new input behind what is left.
    held_.pop_front();
    if (auto* e = std::get_if<SDL_Event>(&next)) event(*e);
    else midi(std::get<timedMidiBytes>(next));
  }
}

}  // namespace orel
