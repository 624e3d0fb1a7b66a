/*
 * Collects one track's events in memory and wraps them in the header and track chunk only when the
 * file's bytes are asked for. Each event first spends the pending delta, then asks for room, then
 * appends its bytes. The first limit reached is kept as the failure, and later events are refused.
 */
#include "midi/smf_writer.h"

#include <cmath>

#include "platform/format.h"

namespace orel {
namespace {

constexpr uint64_t maxDelta = 0x0FFFFFFF;  // the largest four-byte variable-length quantity

void be(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// 120 BPM gives 500000, which also stands in for NaN. Zero divides to infinity and is capped at
// 0xFFFFFF; a negative tempo gives 1.
uint32_t microsPerQuarter(double bpm) {
  double us = 60000000.0 / bpm;
  if (std::isnan(us)) return 500000;
  if (us < 1) return 1;
  if (us > 0xFFFFFF) return 0xFFFFFF;
  return static_cast<uint32_t>(std::lround(us));
}

// Groups of seven bits are gathered lowest first and appended in reverse, with the high bit set on
// each but the last: 960 becomes 0x87 0x40. Ten bytes hold any 64-bit value.
void smfWriter::varLen(uint64_t v) {
  char buf[10];
  int n = 0;
  buf[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) buf[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n > 0) track_.push_back(buf[--n]);
}

bool smfWriter::room(size_t bytes) {
  if (failure_.failed()) return false;
  if (track_.size() + bytes <= maxBytes_) return true;
  failure_ = error(strprintf("the MIDI file would be larger than %zu MiB, the most an export may write",
                             maxBytes_ >> 20));
  return false;
}

bool smfWriter::delta() {
  uint64_t d = static_cast<uint64_t>(pending_);
  pending_ = 0;
  if (failure_.failed()) return false;
  // ticks_ never exceeds maxTicks, so this subtraction cannot wrap, whereas adding d first could
  // pass the limit unnoticed.
  if (d > maxTicks - ticks_) {
    failure_ = error(strprintf("the song lasts too long for a MIDI file (an event at tick %llu; "
                               "a file holds at most %llu ticks, about 18 years at 120 BPM)",
                               static_cast<unsigned long long>(ticks_ + d),
                               static_cast<unsigned long long>(maxTicks)));
    return false;
  }
  ticks_ += d;
  // A gap longer than a delta can hold is bridged with empty text events; the
  // length limit keeps them to maxTicks / maxDelta.
  constexpr size_t bridgeBytes = 4 + 3;
  if (!room(static_cast<size_t>(d / maxDelta) * bridgeBytes + 4)) return false;
  while (d > maxDelta) {
    varLen(maxDelta);
    track_ += std::string("\xFF\x01\x00", 3);
    // A meta-event cancels running status, so the next channel message must carry its status byte
    // again.
    runningStatus_ = -1;
    d -= maxDelta;
  }
  varLen(d);
  return true;
}

error smfWriter::write(std::span<const uint8_t> message) {
  if (!delta() || !room(message.size() + 4)) return failure_;
  uint8_t status = message[0];
  if (status == 0xF0) {
    track_.push_back(static_cast<char>(0xF0));
    // The length counts the bytes after 0xF0, which is itself already written.
    varLen(message.size() - 1);
    track_.append(reinterpret_cast<const char*>(message.data()) + 1, message.size() - 1);
    runningStatus_ = -1;
    return {};
  }
  size_t from = 0;
  // 90 3C 40 followed by 90 3E 40 stores the second message as 3E 40 after its delta.
  if (status == runningStatus_) from = 1;
  runningStatus_ = status;
  track_.append(reinterpret_cast<const char*>(message.data()) + from, message.size() - from);
  return {};
}

bool smfWriter::meta(uint8_t type, std::string_view data) {
  // Twelve covers 0xFF, the type and the longest length varLen can produce.
  if (!delta() || !room(data.size() + 12)) return false;
  track_.push_back(static_cast<char>(0xFF));
  track_.push_back(static_cast<char>(type));
  varLen(data.size());
  track_.append(data);
  runningStatus_ = -1;
  return true;
}

void smfWriter::tempo(double bpm) {
  std::string d;
  be(d, microsPerQuarter(bpm), 3);
  meta(0x51, d);
}

void smfWriter::text(uint8_t type, std::string_view text) { meta(type >= 1 && type <= 9 ? type : 1, text); }

void smfWriter::endOfTrack() {
  pending_ = 0;
  meta(0x2F, {});
}

std::string smfWriter::fileBytes() const {
  std::string out = "MThd";
  // Six is the header's length: three two-byte fields follow.
  be(out, 6, 4);
  be(out, 0, 2);  // format 0
  be(out, 1, 2);  // one track
  be(out, division, 2);
  out += "MTrk";
  be(out, track_.size(), 4);
  out += track_;
  return out;
}

}  // namespace orel
