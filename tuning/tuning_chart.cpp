/*
 * Turns a keymap into the data of its tuning picture. The period comes first, since folding a
 * pitch depends on it; entries that fold to the same cents are then merged into one mark. Keys and
 * MIDI rows are gathered apart until the whole keymap is read, and the marks are sorted last.
 */
#include "tuning/tuning_chart.h"

#include <algorithm>
#include <cmath>

namespace orel {

namespace {

// Pitches this close are one mark: float noise of the MIDI map and the folding.
constexpr double sameCents = 1e-6;
constexpr size_t keysShown = 3;

double keymapPeriod(const keymap& km) {
  int lo = -1, hi = -1;
  for (const auto& k : km.Items) {
    int n = midiRowNumber(k.Key);
    if (n < 0 || n > 127) continue;
    if (lo < 0 || n < lo) lo = n;
    hi = std::max(hi, n);
  }
  // Without two different rows, or with a span that is tiny, negative or not finite, 12 semitones
  // stand in, so the caller gets a positive, finite period.
  double span = lo >= 0 && hi > lo ? km.midimap[hi] - km.midimap[lo] : 12;
  return std::isfinite(span) && span > 0.01 ? span : 12;
}

}  // namespace

tuningChart newTuningChart(const keymap& km) {
  tuningChart c;
  c.name = km.Name;
  const double period = keymapPeriod(km);
  c.periodCents = period * 100;
  struct found {
    chartMark mark;
    std::vector<std::string> keys, rows;
  };
  std::vector<found> marks;
  for (const auto& k : km.Items) {
    double v = k.pitch().semitones();
    if (k.IsMod || !std::isfinite(v)) continue;
    double cents = foldPitchClass(v, period) * 100;
    // A pitch that folds to just under the period, such as 1199.9999999 of 1200, is the root again
    // and must merge with the mark at 0.
    if (c.periodCents - cents < sameCents) cents = 0;
    auto it = std::find_if(marks.begin(), marks.end(),
                           [&](const found& f) { return std::fabs(f.mark.cents - cents) < sameCents; });
    if (it == marks.end()) it = marks.insert(marks.end(), found{{cents, "", ""}, {}, {}});
    (isMidiRowKey(k.Key) ? it->rows : it->keys).push_back(k.Key);
    if (it->mark.name.empty()) it->mark.name = k.Name;
  }
  for (auto& f : marks) {
    std::vector<std::string>& shown = f.keys.empty() ? f.rows : f.keys;
    for (size_t i = 0; i < shown.size() && i < keysShown; i++) f.mark.keys += (i ? " " : "") + shown[i];
    c.marks.push_back(f.mark);
  }
  std::sort(c.marks.begin(), c.marks.end(), [](const chartMark& a, const chartMark& b) { return a.cents < b.cents; });
  static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int i = 0; i * 100 < c.periodCents - sameCents && i < 128; i++) c.reference.push_back({i * 100.0, "", names[i % 12]});
  return c;
}

}  // namespace orel
