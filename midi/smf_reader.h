#pragma once
// A Standard MIDI File reader over a byte string: the header, the track chunks,
// and a cursor per track that decodes one event at a time (variable-length
// delta times, running status, system-exclusive packets and escapes, meta-events).
// Nothing is copied: event data points into the bytes, which must outlive the reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace orel {

struct smfHeader {
  int format = 0;
  int declaredTracks = 0;  // as the header says; the chunks found decide
  // Metrical time: ticks per quarter note. SMPTE time: frames per second (24, 25,
  // 29 for 29.97 drop-frame, 30) and ticks per frame; ticksPerQuarter is then 0.
  int ticksPerQuarter = 0;
  int smpteFps = 0;
  int ticksPerFrame = 0;
};

enum class smfEventKind : uint8_t { channel, sysex, escape, meta };

struct smfEvent {
  uint64_t tick = 0;  // file ticks from the start of the track
  smfEventKind kind = smfEventKind::channel;
  uint8_t status = 0;    // channel messages: 0x80 ... 0xEF
  uint8_t data1 = 0;     // channel messages: the data bytes; meta: the type
  uint8_t data2 = 0;
  std::string_view data;  // sysex (without the leading 0xF0), escapes and meta-events
};

class smfTrackCursor {
 public:
  smfTrackCursor() = default;
  // The chunk's bytes; `offset` is where they start in the file, for messages.
  smfTrackCursor(std::string_view chunk, size_t offset, int number) : bytes_(chunk), base_(offset), number_(number) {}

  // Decodes the next event. False at the end of the track (an end-of-track
  // meta-event, or the end of the chunk) or at a fault, which failure() then names.
  bool next(smfEvent& e);
  const error& failure() const { return failure_; }
  int number() const { return number_; }

 private:
  bool fail(const std::string& what);
  bool varLen(uint64_t& v);

  std::string_view bytes_;
  size_t base_ = 0;
  int number_ = 0;
  size_t pos_ = 0;
  uint64_t tick_ = 0;
  int runningStatus_ = -1;
  bool ended_ = false;
  error failure_;
};

struct smfFile {
  smfHeader header;
  std::vector<smfTrackCursor> tracks;  // one per MTrk chunk, in file order
};

// Reads the header and finds the track chunks (chunks of other types are skipped).
// Events are decoded later, through the cursors. Errors say what is wrong and where.
result<smfFile> readSMF(std::string_view bytes);

}  // namespace orel
