#pragma once
// Hand-made Standard MIDI Files for the import tests: tracks of delta-timed raw bytes.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace orel::testing {

inline std::string varLen(uint64_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

inline std::string be(uint64_t v, int n) {
  std::string out;
  for (int i = n - 1; i >= 0; i--) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// A track chunk; each event is a delta time and its bytes as they stand in the file.
struct smfTrack {
  std::string body;
  smfTrack& at(uint64_t delta, std::initializer_list<int> bytes) {
    body += varLen(delta);
    for (int b : bytes) body.push_back(static_cast<char>(b));
    return *this;
  }
  smfTrack& sysex(uint64_t delta, const std::vector<int>& inner) {  // F0, the bytes, F7
    body += varLen(delta) + "\xF0" + varLen(inner.size() + 1);
    for (int b : inner) body.push_back(static_cast<char>(b));
    body.push_back('\xF7');
    return *this;
  }
  smfTrack& meta(uint64_t delta, int type, const std::string& data) {
    body += varLen(delta) + "\xFF" + static_cast<char>(type) + varLen(data.size()) + data;
    return *this;
  }
  smfTrack& rpn(uint64_t delta, int channel, int lsb, int value) {
    at(delta, {0xB0 | channel, 101, 0}).at(0, {0xB0 | channel, 100, lsb}).at(0, {0xB0 | channel, 6, value});
    return at(0, {0xB0 | channel, 101, 127}).at(0, {0xB0 | channel, 100, 127});
  }
  std::string chunk() const { return "MTrk" + be(body.size(), 4) + body; }
};

inline std::string smfBytes(const std::vector<smfTrack>& tracks, int format = 1, int division = 960) {
  std::string out = "MThd" + be(6, 4) + be(format, 2) + be(tracks.size(), 2) + be(division, 2);
  for (const auto& t : tracks) out += t.chunk();
  return out;
}

}  // namespace orel::testing
