#pragma once
// A Standard MIDI File writer: format 0, one track, 960 ticks per quarter note,
// running status. Every message takes the pending delta time, which the writer
// then clears, so the messages of one moment share one delta.

#include <cstdint>
#include <string>
#include <string_view>

#include "midi/midi_writer.h"

namespace orel {

class smfWriter : public midiWriter {
 public:
  static constexpr uint16_t division = 960;
  // What one file may hold, far beyond any song: the track's bytes, and its length in
  // ticks (2^40, about 18 years at 120 BPM), which bounds the empty events that bridge
  // long gaps to 4096. Past either the writer stops and failure() says why.
  static constexpr size_t maxTrackBytes = size_t(256) << 20;
  static constexpr uint64_t maxTicks = uint64_t(1) << 40;

  explicit smfWriter(size_t maxBytes = maxTrackBytes) : maxBytes_(maxBytes) {}
  smfWriter* asSMF() override { return this; }

  void setPendingDelta(int64_t ticks) { pending_ = ticks < 0 ? 0 : ticks; }
  int64_t pendingDelta() const { return pending_; }

  // Set-tempo meta-event: 60,000,000 / bpm microseconds per quarter note, rounded.
  void tempo(double bpm);
  // Text meta-event of type 1 to 9 (any other type is written as 1, a plain text).
  void text(uint8_t type, std::string_view text);
  // End of track at the time of the last message (delta 0).
  void endOfTrack();

  // The whole file: header chunk and the track chunk with everything written so far.
  std::string fileBytes() const;

  // Why the file is incomplete (a limit was reached), or no error.
  const error& failure() const { return failure_; }

 protected:
  error write(std::span<const uint8_t> message) override;

 private:
  // Each returns false, writing nothing, once the file is over a limit.
  bool delta();
  bool room(size_t bytes);
  bool meta(uint8_t type, std::string_view data);
  void varLen(uint64_t v);

  size_t maxBytes_;
  std::string track_;
  int64_t pending_ = 0;
  uint64_t ticks_ = 0;  // the time of the last message
  int runningStatus_ = -1;
  error failure_;
};

// Microseconds per quarter note for a tempo, rounded and kept within the
// 24 bits of the meta-event (non-finite or non-positive tempos are limited too).
uint32_t microsPerQuarter(double bpm);

}  // namespace orel
