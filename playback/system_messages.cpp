/*
 * Sets up a device for a MIDI mode. sendSystemOn sends the bytes systemOnMessage picks, then what
 * MT-32 and MPE need on top; sysex appends the checksum and reports failures. The two RPN senders
 * walk the 16 channels of an output.
 */
#include "playback/system_messages.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/status.h"
#include "song/song.h"

namespace orel {
namespace {

constexpr std::array<uint8_t, 4> gmOn = {0x7E, 0x7F, 0x09, 0x01};
// Carries its own checksum, as sysex adds one only in MT-32 mode: 40 00 7F 00 add up to 191, 191 %
// 128 is 63, and 128 - 63 is 65, the final 0x41.
constexpr std::array<uint8_t, 9> gsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
constexpr std::array<uint8_t, 7> xgOn = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00};
constexpr std::array<uint8_t, 6> mt32On = {0x41, 0x10, 0x16, 0x12, 0x7F, 0x01};
// Data set 1 to system address 10 00 04: 3 partials for each of parts 1 to 8, 8 for the rhythm part.
const std::vector<uint8_t> mt32PartialReserve = {0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x04, 0x03,
                                                 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x08};

uint8_t dataByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 127)); }

}  // namespace

std::span<const uint8_t> systemOnMessage(int64_t mode) {
  switch (mode) {
    case modeGM: return gmOn;
    case modeGS: return gsReset;
    case modeXG: return xgOn;
    case modeMT32: return mt32On;
    default: return {};
  }
}

uint8_t calcRolandChecksum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  // The outer modulo turns the 128 of an evenly dividing sum into 0, which fits a 7-bit data byte.
  return static_cast<uint8_t>((128 - sum % 128) % 128);
}

void sysex(std::vector<uint8_t> bytes, midiWriter& w, int64_t mode) {
  if (mode == modeMT32 && bytes.size() > 4) bytes.push_back(calcRolandChecksum(std::span(bytes).subspan(4)));
  if (error e = w.sysex(bytes); e.failed()) warnf("%s", e.text.c_str());
}

void sendSystemOn(midiWriter& w, int64_t mode) {
  if (auto on = systemOnMessage(mode); !on.empty()) (void)w.sysex(on);
  if (mode == modeMT32) {
    // The bytes from the fifth on add up to 52, so sysex appends 76 (0x4C).
    sysex(mt32PartialReserve, w, modeMT32);
  } else if (mode == modeMPE) {
    w.setChannel(0);
    (void)w.rpn(0, 6, 15, 0);
  }
}

void sendPitchBendRPN(midiOutput& o, int64_t semitones, int64_t cents) {
  for (uint8_t c = 0; c < 16; c++) {
    o.writer->setChannel(c);
    (void)o.writer->rpn(0, 0, dataByte(semitones), dataByte(cents));
  }
}

}  // namespace orel

namespace orel {

void sendTuningProgramRPN(midiOutput& o) {
  for (uint8_t c = 0; c < 16; c++) {
    // rpn takes no channel, so the writer's channel has to be set before it.
    o.writer->setChannel(c);
    o.writer->rpn(0, 3, c, 0);
  }
}

}  // namespace orel
