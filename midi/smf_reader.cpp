/*
 * Splits a MIDI file into its header and track chunks, and reads a track's events one at a time.
 * readSMF checks the header and each chunk's length before it makes a cursor over a track's bytes.
 * Each call of next decodes one delta time and one event, and carries the position, the absolute
 * tick and the running status over to the following call. An error is stored in failure_ and ends
 * the cursor, so false from next can mean the end of the track or a failure.
 */
#include "midi/smf_reader.h"

#include "platform/format.h"

namespace orel {
namespace {

uint32_t be32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

uint16_t be16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]));
}

// Data bytes of a channel message by its status.
int dataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

// The message names the file offset of pos_, so some callers first move pos_ back to the start of
// what they reject.
bool smfTrackCursor::fail(const std::string& what) {
  failure_ = error(strprintf("track %d, byte %zu: %s", number_, base_ + pos_, what.c_str()));
  ended_ = true;
  return false;
}

bool smfTrackCursor::varLen(uint64_t& v) {
  v = 0;
  // At most four bytes: 28 bits, as the file format defines them.
  for (int i = 0; i < 4; i++) {
    if (pos_ >= bytes_.size()) return fail("truncated: the track's last event runs past the end of its chunk");
    uint8_t b = static_cast<uint8_t>(bytes_[pos_++]);
    // Seven bits per byte, highest first: 0x81 0x48 gives 1, then 1 * 128 + 72 = 200.
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  pos_ -= 4;
  return fail("a variable-length number longer than four bytes");
}

bool smfTrackCursor::next(smfEvent& e) {
  if (ended_) return false;
  if (pos_ >= bytes_.size()) {
    ended_ = true;  // a track without its end-of-track event ends with its chunk
    return false;
  }
  auto truncated = [this] { return fail("truncated: the track's last event runs past the end of its chunk"); };
  uint64_t delta;
  if (!varLen(delta)) return false;
  tick_ += delta;
  e.tick = tick_;
  if (pos_ >= bytes_.size()) return truncated();
  uint8_t b = static_cast<uint8_t>(bytes_[pos_]);
  if (b < 0x80) {
    if (runningStatus_ == -2) return fail("a data byte where a status byte must be (running status ends at a system-exclusive or meta-event)");
    if (runningStatus_ < 0) return fail("a data byte with no status before it for running status");
    b = static_cast<uint8_t>(runningStatus_);
  } else {
    pos_++;
  }
  if (b < 0xF0) {
    runningStatus_ = b;
    int n = dataBytes(b);
    if (pos_ + n > bytes_.size()) return truncated();
    e.kind = smfEventKind::channel;
    e.status = b;
    e.data1 = static_cast<uint8_t>(bytes_[pos_]);
    e.data2 = n == 2 ? static_cast<uint8_t>(bytes_[pos_ + 1]) : 0;
    if ((e.data1 | e.data2) & 0x80) return fail(strprintf("a status byte 0x%02X inside a channel message", (e.data1 & 0x80) ? e.data1 : e.data2));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
    if (b == 0xFF) {
      if (pos_ >= bytes_.size()) return truncated();
      e.data1 = static_cast<uint8_t>(bytes_[pos_++]);
    }
    size_t at = pos_;
    uint64_t len;
    if (!varLen(len)) return false;
    // pos_ is at most the size here, so the subtraction can't wrap, whatever length the file
    // claims.
    if (len > bytes_.size() - pos_) {
      pos_ = at;
      return truncated();
    }
    e.data = bytes_.substr(pos_, static_cast<size_t>(len));
    e.kind = b == 0xF0 ? smfEventKind::sysex : b == 0xF7 ? smfEventKind::escape : smfEventKind::meta;
    e.status = b;
    pos_ += static_cast<size_t>(len);
    // Running status does not survive these events. The value -2 lets a data byte that follows get
    // the message that says so.
    runningStatus_ = -2;
    if (e.kind == smfEventKind::meta && e.data1 == 0x51 && e.data.size() >= 3 &&
        (e.data[0] | e.data[1] | e.data[2]) == 0) {
      // at is the first byte of the length, so two back is the status byte: for FF 51 03 the error
      // points at the FF.
      pos_ = at - 2;
      return fail("a tempo of 0 microseconds per quarter note");
    }
    // The end-of-track event itself is still returned; the next call gives false, and later bytes
    // of the chunk stay unread.
    if (e.kind == smfEventKind::meta && e.data1 == 0x2F) ended_ = true;
    return true;
  }
  pos_--;
  return fail(strprintf("status byte 0x%02X, which a MIDI file may not hold", b));
}

result<smfFile> readSMF(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.substr(0, 4) != "MThd") return error("not a MIDI file (it does not begin with MThd)");
  if (bytes.size() < 14) return error("truncated in the header chunk");
  uint32_t headerLen = be32(bytes, 4);
  if (headerLen < 6) return error(strprintf("a header chunk of %u bytes, fewer than the 6 it must hold", headerLen));
  if (headerLen > bytes.size() - 8) return error("truncated in the header chunk");
  smfFile f;
  f.header.format = be16(bytes, 8);
  f.header.declaredTracks = be16(bytes, 10);
  uint16_t division = be16(bytes, 12);
  if (f.header.format == 2) return error("format 2 (independent sequences) is not supported, only formats 0 and 1");
  if (f.header.format > 2) return error(strprintf("unknown format %d (formats 0 and 1 are read)", f.header.format));
  if (division & 0x8000) {
    // The high byte holds the frame rate as a negative number: in 0xE728, 0xE7 is -25, so 25
    // frames per second, and 0x28 is 40 ticks per frame.
    int fps = -static_cast<int8_t>(division >> 8);
    int perFrame = division & 0xFF;
    if (fps != 24 && fps != 25 && fps != 29 && fps != 30)
      return error(strprintf("an SMPTE division of %d frames per second (24, 25, 29 or 30 are defined)", fps));
    if (perFrame == 0) return error("an SMPTE division of 0 ticks per frame");
    f.header.smpteFps = fps;
    f.header.ticksPerFrame = perFrame;
  } else {
    if (division == 0) return error("a division of 0 ticks per quarter note");
    f.header.ticksPerQuarter = division;
  }
  // Goes by the length the header states, not a fixed 14, so the extra bytes of a longer header
  // are skipped.
  size_t pos = 8 + headerLen;
  int number = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 8) return error(strprintf("truncated in the chunk header at byte %zu", pos));
    uint32_t len = be32(bytes, pos + 4);
    bool isTrack = bytes.substr(pos, 4) == "MTrk";
    if (len > bytes.size() - pos - 8)
      return error(strprintf("the %s chunk at byte %zu is %u bytes long, past the end of the file (%zu bytes remain)",
                             isTrack ? "track" : "unknown", pos, len, bytes.size() - pos - 8));
    // Tracks are numbered from 1, and chunks of other types are passed over uncounted. The offset
    // of the chunk's data lets track errors name positions in the whole file.
    if (isTrack) f.tracks.emplace_back(bytes.substr(pos + 8, len), pos + 8, ++number);
    pos += 8 + static_cast<size_t>(len);
  }
  return f;
}

}  // namespace orel
