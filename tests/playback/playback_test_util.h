#pragma once
// Helpers shared by the playback tests: building songs in code, reading back
// what writers received, and a small reader of the files the SMF writer makes.

#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_writer.h"
#include "platform/format.h"
#include "song/song.h"

#include "support/test_support.h"

namespace orel::testing {



inline trackEvent note(int64_t tick, double pitch, uint8_t velocity = 100) {
  return ev(tick, noteOnEvent, pitch, velocity);
}

// Appends an event to a track, with its track index set.
inline void add(song& s, int trackIndex, trackEvent e) {
  while (static_cast<int>(s.Tracks.size()) <= trackIndex)
    s.Tracks.push_back(newTrack(static_cast<int>(s.Tracks.size())));
  e.track = trackIndex;
  s.Tracks[trackIndex]->Events.push_back(e);
}

inline std::string hex(const std::vector<uint8_t>& m) {
  std::string out;
  for (uint8_t b : m) out += strprintf(out.empty() ? "%02X" : " %02X", b);
  return out;
}

inline std::vector<std::string> hexAll(const std::vector<std::vector<uint8_t>>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(hex(m));
  return out;
}

// The keys of the note-ons with a velocity, in order.
inline std::vector<int> noteOnKeys(const std::vector<std::vector<uint8_t>>& ms) {
  std::vector<int> out;
  for (const auto& m : ms)
    if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) out.push_back(m[1]);
  return out;
}

// MIDI channels (0-based) of the note-ons with a velocity.
inline std::vector<int> noteOnChannels(const std::vector<std::vector<uint8_t>>& ms) {
  std::vector<int> out;
  for (const auto& m : ms)
    if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) out.push_back(m[0] & 0x0F);
  return out;
}

// The bytes of a pitch bend message on a channel for a bend value.
inline std::string bendHex(int channel, int bend) {
  int v = bend + 8192;
  return hex({static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(v & 0x7F), static_cast<uint8_t>(v >> 7)});
}

// One event of a Standard MIDI File track: its absolute time and its bytes as a
// complete message (status restored under running status; sysex as F0 ... F7;
// meta-events as FF type data).
struct smfEvent {
  int64_t time = 0;
  std::vector<uint8_t> bytes;
};

struct smfFile {
  int format = -1, tracks = 0, division = 0;
  std::vector<smfEvent> events;
  bool ok = false;
};

inline smfFile readSMF(const std::string& data) {
  smfFile f;
  auto u = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
  if (data.size() < 22 || data.compare(0, 4, "MThd") != 0) return f;
  f.format = u(8) << 8 | u(9);
  f.tracks = u(10) << 8 | u(11);
  f.division = u(12) << 8 | u(13);
  if (data.compare(14, 4, "MTrk") != 0) return f;
  size_t len = static_cast<size_t>(u(18)) << 24 | u(19) << 16 | u(20) << 8 | u(21);
  size_t p = 22, end = 22 + len;
  if (end != data.size()) return f;
  auto varLen = [&]() {
    uint64_t v = 0;
    while (p < end) {
      uint8_t b = u(p++);
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return v;
  };
  int64_t now = 0;
  int running = -1;
  while (p < end) {
    now += static_cast<int64_t>(varLen());
    smfEvent e;
    e.time = now;
    uint8_t b = u(p);
    if (b == 0xFF) {
      uint8_t type = u(p + 1);
      p += 2;
      uint64_t n = varLen();
      e.bytes = {0xFF, type};
      for (uint64_t i = 0; i < n; i++) e.bytes.push_back(u(p++));
      running = -1;
    } else if (b == 0xF0) {
      p++;
      uint64_t n = varLen();
      e.bytes = {0xF0};
      for (uint64_t i = 0; i < n; i++) e.bytes.push_back(u(p++));
      running = -1;
    } else {
      if (b & 0x80) {
        running = b;
        p++;
      }
      if (running < 0) return f;
      int kind = running & 0xF0;
      int n = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      e.bytes = {static_cast<uint8_t>(running)};
      for (int i = 0; i < n; i++) e.bytes.push_back(u(p++));
    }
    f.events.push_back(e);
  }
  f.ok = p == end;
  return f;
}

// The file's events without the pitch-bend range on all channels at the start.
inline std::vector<smfEvent> withoutBendRange(const std::vector<smfEvent>& events) {
  std::vector<smfEvent> out;
  for (size_t i = 0; i < events.size(); i++) {
    const auto& b = events[i].bytes;
    bool rpnStart = b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 101 && b[2] == 0 && i + 5 < events.size() &&
                    events[i + 1].bytes.size() == 3 && events[i + 1].bytes[1] == 100 && events[i + 1].bytes[2] == 0;
    if (rpnStart) {
      i += 5;
      continue;
    }
    out.push_back(events[i]);
  }
  return out;
}

}  // namespace orel::testing
