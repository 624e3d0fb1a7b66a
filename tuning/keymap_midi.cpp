// The MIDI map: an offset for every MIDI note number, from the rows "m0" to "m127".

#include <cmath>

#include "tuning/keymap.h"

namespace orel {

int midiRowNumber(std::string_view key) {
  if (key.size() < 2 || key[0] != 'm') return -1;
  int n = 0;
  for (size_t i = 1; i < key.size(); i++) {
    char c = key[i];
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    if (n > 255) return -1;
  }
  return n;
}

void keymap::setMidiPattern() {
  int lo = -1, hi = -1;
  for (const auto& k : Items) {
    int n = midiRowNumber(k.Key);
    if (n < 0 || n >= 128) continue;
    midimap[n] = k.pitch().semitones();
    if (lo < 0 || n < lo) lo = n;
    if (n > hi) hi = n;
  }
  if (lo < 0) return;
  repeatMidiPattern(lo, hi);
}

void keymap::repeatMidiPattern(int lo, int hi) {
  int period = hi - lo;
  // All rows on one note: there is no period to repeat, the map stays as the rows set it.
  if (period <= 0) return;
  double span = midimap[hi] - midimap[lo];
  for (int i = 0; i < 128; i++) {
    double q = std::floor(static_cast<double>(i - lo) / period);
    int r = (i - lo) % period;
    int idx = lo + r;
    if (idx < lo) idx = hi + r;
    // The rows from lo to hi stay exactly as they are (an unmapped row at lo
    // must not turn the one at hi into NaN through the span).
    if (i >= lo && i <= hi) continue;
    midimap[i] = q * span + midimap[idx];
  }
}

}  // namespace orel
