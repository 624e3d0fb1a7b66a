// A keymap written out as a Scala scale and keyboard mapping. The MIDI map is
// what a keyboard plays, so it decides both files: its repeating pattern gives
// the scale's degrees and the mapping of each key.

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/format.h"
#include "tuning/scala_kbm.h"

namespace orel {

namespace {

// Differences of offsets below this are float noise of the MIDI map's repetition.
constexpr double sameOffset = 1e-7;

struct pattern {
  int start = 0;   // the first key of one repetition (the middle key)
  int period = 0;  // keys per repetition
  double span = 0; // semitones one repetition moves by
};

bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= sameOffset; }

// A repetition of the map that starts at a playing key and climbs: the span of
// the MIDI rows when the map repeats with it (a scale's own period), else the shortest.
std::optional<pattern> findPattern(const std::array<double, 128>& m, int start, int rowSpan) {
  auto repeatsWith = [&](int p) -> std::optional<pattern> {
    if (p < 1 || start + p > 127) return std::nullopt;
    double span = m[start + p] - m[start];
    if (!(span > sameOffset)) return std::nullopt;
    for (int k = 0; k + p <= 127; k++)
      if (!sameValue(m[k + p] - m[k], span) && !(std::isnan(m[k]) && std::isnan(m[k + p]))) return std::nullopt;
    return pattern{start, p, span};
  };
  if (auto own = repeatsWith(rowSpan)) return own;
  for (int p = 1; start + p <= 127; p++)
    if (auto pat = repeatsWith(p)) return pat;
  return std::nullopt;
}

// A degree for the .scl: ratios as they are, everything else in cents.
std::string sclDegree(const pitchSrc& p) {
  if (p.isRatio() && p.Ints[0] > 0 && p.Ints[1] > 0) return p.String();
  return strprintf("%.6f", p.semitones() * 100);
}

}  // namespace

scalaFiles exportScala(const keymap& km) {
  const auto& m = km.midimap;
  // The MIDI rows' own values, exact where the rows are.
  std::array<pitchPtr, 128> rows{};
  int firstRow = -1, lastRow = -1;
  for (const auto& k : km.Items) {
    int n = midiRowNumber(k.Key);
    if (n < 0 || n > 127) continue;
    rows[n] = k.PitchSrc;  // the last row of a key sets the map
    if (firstRow < 0 || n < firstRow) firstRow = n;
    lastRow = std::max(lastRow, n);
  }
  int start = 0;
  while (start < 127 && std::isnan(m[start])) start++;
  if (firstRow >= 0 && !std::isnan(m[firstRow])) start = firstRow;
  auto pat = findPattern(m, start, lastRow - firstRow);
  // Without a repetition every key is one entry of a pattern longer than the keyboard.
  int first = pat ? pat->start : 0;
  int period = pat ? pat->period : 128;

  double low = INFINITY, high = -INFINITY;
  int lowKey = -1;
  for (int k = first; k < first + period && k < 128; k++)
    if (!std::isnan(m[k]) && m[k] < low) low = m[k], lowKey = k;
  if (lowKey < 0) low = 0, lowKey = first;  // nothing plays: one degree, an octave
  for (int k = first; k < first + period && k < 128; k++)
    if (!std::isnan(m[k])) high = std::max(high, m[k]);
  double span = pat ? pat->span : (high > low ? high - low : 12.0);

  // The degrees above the lowest key's, exact when the rows and the lowest row's unison allow.
  const bool exact = rows[lowKey] && rows[lowKey]->semitones() == 0;
  auto degreeAt = [&](int k) { return exact && rows[k] ? *rows[k] : plainPitch(m[k] - low); };
  std::vector<pitchSrc> degrees;
  auto indexOf = [&](double semitones) {
    for (size_t i = 0; i < degrees.size(); i++)
      if (std::fabs(degrees[i].semitones() - semitones) <= sameOffset) return static_cast<int>(i) + 1;
    return 0;
  };
  for (int k = first; k < first + period && k < 128; k++)
    if (!std::isnan(m[k]) && m[k] - low > sameOffset && !indexOf(m[k] - low)) degrees.push_back(degreeAt(k));
  if (!indexOf(span)) {
    int top = pat ? first + period : -1;
    degrees.push_back(top >= 0 && exact && rows[top] ? *rows[top] : plainPitch(span));
  }
  std::stable_sort(degrees.begin(), degrees.end(),
                   [](const pitchSrc& a, const pitchSrc& b) { return a.semitones() < b.semitones(); });

  scalaFiles out;
  out.scl = strprintf("! %s.scl\n!\n%s\n %d\n!\n", km.Name.c_str(), km.Name.c_str(), static_cast<int>(degrees.size()));
  for (const auto& d : degrees) out.scl += " " + sclDegree(d) + "\n";

  out.kbm = strprintf(
      "! %s.kbm\n!\n! Size of map:\n%d\n! First MIDI note number to retune:\n0\n! Last MIDI note number to retune:\n127\n"
      "! Middle note where the first entry of the mapping is mapped to:\n%d\n"
      "! Reference note for which frequency is given:\n%d\n! Frequency to tune the above note to:\n%.6f\n"
      "! Scale degree to consider as formal octave:\n%d\n! Mapping.\n",
      km.Name.c_str(), period, first, lowKey, pitchToHz(60 + low), indexOf(span));
  for (int k = first; k < first + period; k++) {
    if (k > 127 || std::isnan(m[k])) out.kbm += "x\n";
    else out.kbm += strprintf("%d\n", indexOf(m[k] - low));
  }
  return out;
}

}  // namespace orel
