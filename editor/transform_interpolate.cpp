// Interpolation between the first and last row of the selection: the rows
// between get intermediate events, and two notes become a note and a glide.

#include <cmath>
#include <optional>

#include "editor/transform.h"
#include "song/event_text.h"

namespace orel {

namespace {

bool interpolatesFloat(uint8_t type) {
  return type == pitchBendEvent || type == tempoChangeEvent || type == releaseLenEvent;
}

// Which byte an interpolation changes for the kind: 1, 2, or 0 for none.
int interpolatedByte(uint8_t type) {
  switch (type) {
    case controlChangeEvent: return 2;
    case programChangeEvent:
    case keyPressureEvent:
    case channelPressureEvent: return 1;
    default: return 0;
  }
}

uint8_t& byteField(trackEvent& e, int which) { return which == 1 ? e.ByteData1 : e.ByteData2; }
uint8_t byteField(const trackEvent& e, int which) { return which == 1 ? e.ByteData1 : e.ByteData2; }

// Between two byte values, rounded towards the start's value.
uint8_t interpolateValue(uint8_t start, uint8_t end, double c) {
  double v = (1 - c) * start + c * end;
  v = end > start ? std::floor(v) : std::ceil(v);
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

bool eventDataEqual(const trackEvent& a, const trackEvent& b) {
  return a.FloatData == b.FloatData && a.ByteData1 == b.ByteData1 && a.ByteData2 == b.ByteData2;
}

bool related(uint8_t a, uint8_t b) {
  return a == b || (a == noteOnEvent && b == pitchBendEvent) || (a == pitchBendEvent && b == noteOnEvent);
}

}  // namespace

void patternEditor::interpolateSelection() {
  selection s = getSelection();
  int64_t t0 = s.minTick, t1 = s.maxTick;
  if (t1 <= t0) return;  // one row: nothing lies between, nothing to glide to
  editAction a;
  const keymap* km = song->Keymap.get();
  int64_t step = ticksPerBeat / division;
  int last = static_cast<int>(song->Tracks.size()) - 1;
  for (int k = std::max(0, s.minTrack); k <= std::min(s.maxTrack, last); k++) {
    const trackEvent* start = nullptr;
    const trackEvent* found = nullptr;
    for (const auto& e : song->Tracks[static_cast<size_t>(k)]->Events) {
      if (e.Tick == t0) start = &e;
      if (e.Tick == t1) found = &e;
      if (e.Tick > t0 && e.Tick < t1) a.beforeEvents.push_back(e.clone());
    }
    if (!start || !found || !related(start->Type, found->Type)) continue;

    trackEvent end = found->clone();
    if (end.Type == noteOnEvent) {
      a.beforeEvents.push_back(end.clone());
      end.Type = pitchBendEvent;
      end.ByteData1 = 0;
      setUiString(end, km);
      a.afterEvents.push_back(end);
    }

    // A row step of 0 ticks (divisions above 960) adds no intermediate events.
    if (step <= 0) continue;
    int which = interpolatedByte(end.Type);
    std::optional<size_t> prev;  // the last event added; the start before that
    int64_t span = t1 - t0;
    for (int64_t d = step; d < span; d += step) {
      trackEvent c = end.clone();
      c.Tick = t0 + d;
      double f = static_cast<double>(d) / static_cast<double>(span);
      if (interpolatesFloat(c.Type)) c.FloatData = (1 - f) * start->FloatData + f * end.FloatData;
      if (which) byteField(c, which) = interpolateValue(byteField(*start, which), byteField(end, which), f);
      const trackEvent& before = prev ? a.afterEvents[*prev] : *start;
      if (!eventDataEqual(c, before) && !eventDataEqual(c, end)) {
        setUiString(c, km);
        a.afterEvents.push_back(std::move(c));
        prev = a.afterEvents.size() - 1;
      }
      if (d > span - step) break;  // the next step passes the end; stop before d could overflow
    }
  }
  doNewEditAction(std::move(a));
}

}  // namespace orel
