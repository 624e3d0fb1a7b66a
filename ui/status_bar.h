#pragma once
// The status bar: the editor's parameters and flags at the left, posted
// messages at the right, one at a time for a set duration.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "text/theme.h"

struct SDL_Renderer;

namespace orel {

struct printer;

struct statusBar {
  using clock = std::chrono::steady_clock;

  orel::rect rect;
  orel::theme theme;
  std::vector<std::function<std::string()>> funcs;
  std::string msg;
  std::optional<clock::time_point> msgTime;  // none at start: long past
  clock::duration msgDuration = std::chrono::seconds(3);
  bool expiryPending = false;  // a redraw is owed when the message expires
  bool taken = false;          // a message was taken in the last frame: it shows from the next

  // The message to show in a frame drawn at `now`, taking the next one from the
  // status queue when none is showing; empty when none is shown in this frame.
  std::string currentMessage(clock::time_point now);
  // Called every main-loop pass: asks for the frame that shows a message just
  // taken, the frame in which a message disappears, and a frame to take a message
  // posted while none shows.
  void pollExpiry(clock::time_point now, std::atomic<bool>& redraw);
  // When the message shown disappears, if one is shown.
  std::optional<clock::time_point> expiry() const {
    if (!expiryPending || !msgTime) return std::nullopt;
    return *msgTime + msgDuration;
  }

  void draw(printer& p, SDL_Renderer* renderer, std::atomic<bool>& redraw);
};

statusBar newStatusBar(std::vector<std::function<std::string()>> funcs, int64_t messageSeconds);

}  // namespace orel
