#pragma once
// A Standard MIDI File writer: format 0, one track, 960 ticks per quarter note,
// running status. Every message takes the pending delta time, which the writer
// then clears, so the messages of one moment share one delta.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/midi_writer.h"

namespace orel {

class smfWriter : public midiWriter {
 public:
  static constexpr uint16_t division = 960;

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

 protected:
  error write(std::span<const uint8_t> message) override;

 private:
  void delta();
  void meta(uint8_t type, std::string_view data);
  void varLen(uint64_t v);

  std::string track_;
  int64_t pending_ = 0;
  int runningStatus_ = -1;
};

// Microseconds per quarter note for a tempo, rounded and kept within the
// 24 bits of the meta-event (non-finite or non-positive tempos are limited too).
uint32_t microsPerQuarter(double bpm);

}  // namespace orel
