// Scala keyboard mappings: a size, the first, last, middle and reference keys,
// the reference frequency, the formal octave degree, then one scale degree (or
// "x") per key of the pattern; "!" lines are comments.

#include "tuning/scala_kbm.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/format.h"
#include "platform/numbers.h"

namespace orel {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The first word of a line: a value may be followed by a comment of any kind.
std::string_view firstWord(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isSpace(line[i])) i++;
  size_t j = i;
  while (j < line.size() && !isSpace(line[j])) j++;
  return line.substr(i, j - i);
}

error badLine(int line, std::string_view text) {
  return error(strprintf("invalid keyboard mapping file, line %d: %s", line, quote(text).c_str()));
}

// q and r of i = q x n + r with 0 <= r < n.
void floorDivide(int i, int n, int& q, int& r) {
  q = i / n;
  r = i % n;
  if (r < 0) {
    r += n;
    q--;
  }
}

// Semitones that count as no shift: a reference frequency printed with six
// decimals reads back within about 1e-8 semitones.
constexpr double shiftTolerance = 1e-6;

}  // namespace

double pitchToHz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }
double hzToPitch(double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); }

result<keyboardMapping> parseKeyboardMapping(std::string_view text) {
  keyboardMapping m;
  size_t pos = 0;
  int lineNo = 0;
  int field = 0;
  // Reading ends with the text or after the last entry of the pattern; both bound the loop.
  while (pos < text.size() && (field < 7 || static_cast<int>(m.degrees.size()) < m.size)) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    lineNo++;
    std::string_view word = firstWord(line);
    if (word.empty() || word[0] == '!') continue;
    auto intIn = [&](int64_t lo, int64_t hi, int& out) {
      auto n = parseInt(word, lo, hi);
      if (!n.ok()) return false;
      out = static_cast<int>(n.value);
      return true;
    };
    bool ok = true;
    switch (field) {
      case 0: ok = intIn(0, 65535, m.size); break;
      case 1: ok = intIn(0, 127, m.firstKey); break;
      case 2: ok = intIn(m.firstKey, 127, m.lastKey); break;
      case 3: ok = intIn(0, 127, m.middleKey); break;
      case 4: ok = intIn(0, 127, m.referenceKey); break;
      case 5: {
        auto f = parseFloat(word);
        ok = f.ok() && f.value > 0 && std::isfinite(f.value);
        m.referenceFreq = f.value;
        break;
      }
      case 6:
        ok = intIn(0, 65535, m.octaveDegree);
        m.octaveLine = lineNo;
        break;
      default: {
        int d = -1;
        ok = word == "x" || word == "X" || intIn(0, 65535, d);
        m.degrees.push_back(d);
        m.degreeLines.push_back(lineNo);
        break;
      }
    }
    if (!ok) return badLine(lineNo, std::string_view(line).substr(0, 80));
    field++;
  }
  if (field < 7) return error(strprintf("invalid keyboard mapping file, line %d: the file ends early", std::max(lineNo, 1)));
  return m;
}

result<std::vector<keyInfo>> keyboardMappingRows(const std::vector<pitchSrc>& s, const keyboardMapping& m,
                                                 std::set<std::string> names) {
  const int n = static_cast<int>(s.size()) - 1;
  if (n < 1) return error("keyboard mapping without a scale");
  auto tooHigh = [&](int line, int degree) {
    return error(strprintf("keyboard mapping does not fit the scale, line %d: degree %d, but the scale has %d notes",
                           line, degree, n));
  };
  for (size_t i = 0; i < m.degrees.size(); i++)
    if (m.degrees[i] > n) return tooHigh(m.degreeLines[i], m.degrees[i]);
  if (m.octaveDegree > n) return tooHigh(m.octaveLine, m.octaveDegree);

  const int period = m.size == 0 ? n : m.size;
  const pitchSrc& octave = s[m.size == 0 || m.octaveDegree == 0 ? n : m.octaveDegree];
  // The degree's pitch of a key from the middle key's degree 0, ignoring the key range.
  auto degreeOf = [&](int key) {
    int q, r;
    floorDivide(key - m.middleKey, period, q, r);
    return std::pair{m.size == 0 ? r : r < static_cast<int>(m.degrees.size()) ? m.degrees[r] : -1, q};
  };
  auto patternPitch = [&](int key) {
    auto [degree, q] = degreeOf(key);
    if (degree < 0) return unmappedPitch();
    return s[degree].add(octave.multiply(q));
  };
  // Offsets count from MIDI key 60, where the editor's reference pitch starts; the
  // reference key sounds its frequency. When that key plays nothing, the
  // frequency still shifts the keys by its distance from the key's 12-EDO pitch.
  double refPitch = hzToPitch(m.referenceFreq);
  double refDegree = patternPitch(m.referenceKey).semitones();
  double shift = std::isnan(refDegree) ? refPitch - m.referenceKey + (m.middleKey - 60) : refPitch - 60 - refDegree;
  if (std::fabs(shift) < shiftTolerance) shift = 0;
  auto offset = [&](int key) {
    if (key < m.firstKey || key > m.lastKey) return unmappedPitch();
    pitchSrc p = patternPitch(key);
    return shift == 0 ? p : p.add(plainPitch(shift));
  };

  // One repetition and the key after it (the MIDI map repeats that span), when
  // the pattern covers all keys and its first key plays.
  int lo = m.middleKey, hi = 127;
  bool compact = m.firstKey == 0 && m.lastKey == 127 && period <= 127;
  if (compact) {
    while (lo + period > 127) lo -= period;
    hi = lo + period;
    compact = lo >= 0 && !offset(lo).isUnmapped();
  }
  if (!compact) lo = 0, hi = 127;

  std::vector<keyInfo> rows;
  for (int key = lo; key <= hi; key++) {
    pitchSrc p = offset(key);
    // As for a scale without a mapping, rows name the degrees no earlier entry names.
    std::string name;
    if (!p.isUnmapped()) {
      name = strprintf("%d'", degreeOf(key).first % n + 1);
      if (!names.insert(name).second) name.clear();
    }
    rows.push_back(keyInfo{strprintf("m%d", key), false, 0, name, sharePitch(p)});
  }
  return rows;
}

}  // namespace orel
