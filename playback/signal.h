#pragma once
// The messages that drive the player, and the unbuffered queue they travel on.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/queue.h"
#include "song/song.h"

namespace orel {

enum playerSignalType : uint8_t {
  signalContinue = 0,
  signalPlayFrom = 1,
  signalStop = 2,
  signalPlayEvent = 3,
  signalBendRPN = 5,
  signalSystemOn = 6,
  signalResetVirtual = 7,
  signalCycleMode = 8,
  signalSilence = 10,  // ends at once the notes of the tracks that no longer sound
  signalPlayLoop = 9,  // tick to loopEnd, over and over until a stop
  signalEdited = 11,   // the song's events changed: what comes next is found again
};

struct playerSignal {
  playerSignalType typ = signalContinue;
  int64_t tick = 0;
  int64_t world = 0;
  std::optional<trackEvent> event;  // a copy: the player never shares the song's records
  bool ackStop = false;             // a stop whose sender waits for the acknowledgement
  int64_t loopEnd = 0;              // signalPlayLoop: the end of the range, not played
  bool countIn = false;             // a start from a stop that clicks one bar first
  // When the event was asked for (a key press); empty: when the player handles it.
  std::chrono::steady_clock::time_point at{};
  // signalPlayEvent: a note recorded while playing, at its tick in the song. It sounds
  // now, so playback does not sound it again when it reaches that tick.
  bool recorded = false;
};

using playerSignalQueue = chan<playerSignal>;

// The pattern editor's audition callback on a player's queue. Each event is
// stamped when asked for, in the pass that reads the key, so the synthesizer can
// place the note at the key's time however long the player takes to receive it.
// With `recorded`, the events are notes being recorded (see playerSignal::recorded).
inline std::function<void(const trackEvent&)> auditionOn(playerSignalQueue& q, bool recorded = false) {
  return [&q, recorded](const trackEvent& e) {
    q.send({.typ = signalPlayEvent, .event = e, .at = std::chrono::steady_clock::now(), .recorded = recorded});
  };
}

}  // namespace orel
