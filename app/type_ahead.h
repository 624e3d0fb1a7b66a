#pragma once
// Input that arrives while a song loads, held and handed on in its order once
// the song is in: nothing typed meanwhile is lost, nor applied to the song that
// is about to be replaced.

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <variant>

#include "app/midi_ports.h"

namespace orel {

class typeAhead {
 public:
  // Whether the event is input that the song, the editor or the menus take (keys,
  // text, the mouse); window events and quit requests are handled at once.
  static bool holds(const SDL_Event& e);

  void hold(const SDL_Event& e);
  void hold(const timedMidiBytes& m);
  bool empty() const { return held_.empty(); }
  // Hands the held input on, in its order, while `open` says so; the rest stays held.
  void release(const std::function<bool()>& open, const std::function<void(const SDL_Event&)>& event,
               const std::function<void(const timedMidiBytes&)>& midi);

 private:
  // A bound on what is kept: far more than anyone types during a load (a mouse
  // moved for minutes); later input is dropped.
  static constexpr size_t most = 100000;
  std::deque<std::variant<SDL_Event, timedMidiBytes>> held_;
};

}  // namespace orel
