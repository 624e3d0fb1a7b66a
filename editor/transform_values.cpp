// Transpose, multiply and vary: transforms that change each selected event on its own.

#include <chrono>
#include <random>

#include "editor/transform.h"
#include "song/event_text.h"

namespace orel {

void addChangedEvent(patternEditor& ed, editAction& a, const trackEvent& before, trackEvent after) {
  a.beforeEvents.push_back(before.clone());
  setUiString(after, ed.song->Keymap.get());
  a.afterEvents.push_back(std::move(after));
}

void patternEditor::transposeSelection(double interval) {
  if (!std::isfinite(interval)) return;
  editAction a;
  forEventsInSelection(*this, [&](int, const trackEvent& e) {
    if (e.Type != noteOnEvent && e.Type != pitchBendEvent) return;
    trackEvent c = e.clone();
    c.FloatData = clampPitch(e.FloatData + interval);
    addChangedEvent(*this, a, e, std::move(c));
  });
  doNewEditAction(std::move(a));
}

namespace {

bool isAmountKind(uint8_t type) {
  switch (type) {
    case noteOnEvent: case keyPressureEvent: case channelPressureEvent:
    case controlChangeEvent: case drumNoteEvent: case releaseLenEvent: return true;
    default: return false;
  }
}

// Applies op to the value the multiply and vary transforms change, by kind.
// Returns false for kinds they leave alone. A release length that would stop
// being a finite number (it could then not be saved) stays as it was.
template <class ByteOp, class FloatOp>
bool changeAmount(trackEvent& e, ByteOp byteOp, FloatOp floatOp) {
  switch (e.Type) {
    case noteOnEvent:
    case keyPressureEvent:
    case channelPressureEvent: e.ByteData1 = byteOp(e.ByteData1); return true;
    case controlChangeEvent:
    case drumNoteEvent: e.ByteData2 = byteOp(e.ByteData2); return true;
    case releaseLenEvent: {
      double v = floatOp(e.FloatData);
      if (std::isfinite(v)) e.FloatData = v;
      return true;
    }
    default: return false;
  }
}

// Uniform floats in [0, 1), seeded once from the clock.
double randomUnit() {
  static std::mt19937_64 gen(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  static std::uniform_real_distribution<double> dist(0.0, 1.0);
  return dist(gen);
}

}  // namespace

void patternEditor::multiplySelection(double factor) {
  if (!std::isfinite(factor)) return;
  editAction a;
  forEventsInSelection(*this, [&](int, const trackEvent& e) {
    trackEvent c = e.clone();
    if (changeAmount(c, [&](uint8_t v) { return roundToByte(v * factor); }, [&](double v) { return v * factor; }))
      addChangedEvent(*this, a, e, std::move(c));
  });
  doNewEditAction(std::move(a));
}

void patternEditor::varySelection(double magnitude) {
  if (!std::isfinite(magnitude)) return;
  editAction a;
  forEventsInSelection(*this, [&](int, const trackEvent& e) {
    if (!isAmountKind(e.Type)) return;
    double d = randomUnit() * 2 * magnitude - magnitude;
    trackEvent c = e.clone();
    if (changeAmount(c, [&](uint8_t v) { return roundToByte(v + d); }, [&](double v) { return v + d; }))
      addChangedEvent(*this, a, e, std::move(c));
  });
  doNewEditAction(std::move(a));
}

}  // namespace orel
