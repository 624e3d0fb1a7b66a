// Keymaps made from scales: the shared keyboard layout of a scale, equal
// divisions, rank-2 scales and isomorphic layouts.

#include "tuning/keymap_generators.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/format.h"

namespace orel {

namespace {

std::string degreeName(int64_t i) { return strprintf("%lld'", static_cast<long long>(i)); }

keyInfo entry(std::string_view key, const pitchPtr& p, std::string name) {
  return keyInfo{std::string(key), false, 0, std::move(name), p};
}

// The most notes a generated scale may have, as many as a Scala file can declare.
constexpr int64_t maxScaleNotes = 65535;

}  // namespace

std::shared_ptr<keymap> genScaleKeymap(const std::string& name, const std::vector<pitchSrc>& s) {
  auto km = newEmptyKeymap(name);
  const int64_t n = static_cast<int64_t>(s.size()) - 1;
  if (n >= 1) {
    std::vector<pitchPtr> degrees;
    for (const auto& p : s) degrees.push_back(sharePitch(p));
    int64_t base = 60;
    for (int64_t m = n; m > 67; m -= 12) base -= 12;  // the MIDI rows never pass note 127

    auto& items = km->Items;
    if (n <= 10) {
      for (int64_t i = 0; i <= n && i < 10; i++)
        items.push_back(entry(keyboardRows[1][i], degrees[i], degreeName(i % n + 1)));
    } else {
      const pitchSrc octaveDown = ratioPitch(1, 2);
      for (int64_t i = 0; i <= n && i < 19; i++) {
        items.push_back(entry(upperKeys[i], degrees[i], degreeName(i % n + 1)));
        if (n >= 20) {
          // The bottom rows continue the scale downward from just below the unison.
          auto key = keyboardRows[3 - i % 2][9 - i / 2];
          items.push_back(entry(key, sharePitch(s[n - 1 - i].add(octaveDown)), degreeName(n - 1 - i + 1)));
        }
      }
    }
    // MIDI rows name only the degrees that no earlier entry names.
    std::unordered_set<std::string> names;
    for (const auto& k : items) names.insert(k.Name);
    for (int64_t j = 0; j <= n; j++) {
      std::string nm = degreeName(j % n + 1);
      if (!names.insert(nm).second) nm.clear();
      items.push_back(entry(strprintf("m%lld", static_cast<long long>(base + j)), degrees[j], nm));
    }
  }
  km->Items.push_back(entry("1", sharePitch(ratioPitch(2, 1)), ""));
  km->Items.push_back(entry("A", sharePitch(ratioPitch(1, 2)), ""));
  return km;
}

std::string getEdxChar(double x) {
  if (x == 12) return "o";
  if (std::fabs(std::fmod(x, 12)) <= 0.01) return strprintf("%.f", std::pow(2.0, x / 12));
  if (std::fabs(x - 7.02) <= 0.01) return "f";
  if (std::fabs(x - 19.02) <= 0.01) return "t";
  return "x";
}

std::shared_ptr<keymap> genEqualDivisionKeymap(int64_t n, double x) {
  n = std::clamp<int64_t>(n, 1, maxScaleNotes);
  std::vector<pitchSrc> s;
  for (int64_t i = 0; i <= n; i++) s.push_back(stepPitch(i, n, x));
  auto km = genScaleKeymap(strprintf("%llded%s", static_cast<long long>(n), getEdxChar(x).c_str()), s);
  km->duplicateOctave(plainPitch(x));
  km->setMidiPattern();
  return km;
}

result<std::shared_ptr<keymap>> genRank2Keymap(const pitchSrc& period, const pitchSrc& generator, int64_t n) {
  const double sp = period.semitones();
  double rem = std::fmod(12.0, sp);
  if (rem != 0 || std::isnan(rem)) return error("octave must be divisible by period");
  if (!(sp > 0)) return error("period must be greater than 0");
  if (n < 1 || n > maxScaleNotes)
    return error(strprintf("number of notes must be 1 to %lld", static_cast<long long>(maxScaleNotes)));
  const double periods = std::trunc(12.0 / sp);
  if (periods > static_cast<double>(n) || n % static_cast<int64_t>(periods) != 0)
    return error(strprintf("number of notes must be a multiple of %.0f, the number of periods in the octave", periods));
  const auto k = static_cast<int64_t>(periods);

  std::vector<pitchSrc> s(n + 1);
  for (int64_t i = 0; i < n / k; i++) {
    pitchSrc folded = generator.multiply(i).modulo(period);
    for (int64_t j = 0; j < k; j++) s[i + n * j / k] = folded.add(period.multiply(j));
  }
  s[n] = s[0].add(plainPitch(12));
  // NaN sorts with the infinities, so the order stays well defined.
  auto key = [](const pitchSrc& p) {
    double v = p.semitones();
    return std::isnan(v) ? INFINITY : v;
  };
  std::stable_sort(s.begin(), s.end(), [&](const pitchSrc& a, const pitchSrc& b) { return key(a) < key(b); });

  auto km = genScaleKeymap("gen-rank2", s);
  km->duplicateOctave(s[n]);
  km->setMidiPattern();
  return km;
}

std::shared_ptr<keymap> genIsoKeymap(const pitchSrc& a, const pitchSrc& b) {
  // By distance from G, ties in this fixed order (it decides which key names a shared pitch class).
  static constexpr std::string_view order[40] = {
      "G", "H", "F", "Y", "V", "J", "B", "D", "U", "7", "T", "C", "6", "R", "S", "K", "X", "I", "N", "8",
      "Z", "L", "M", "O", "E", "5", "9", "A", ";", "0", "W", "4", "P", ",", "Q", "3", ".", "2", "/", "1"};
  auto km = newEmptyKeymap("gen-iso");
  for (auto key : order) {
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 10; c++) {
        if (keyboardRows[r][c] != key) continue;
        int x = c + r - 4 - 2, y = 2 - r;
        km->Items.push_back(
            entry(key, sharePitch(a.multiply(x).add(b.multiply(y))), strprintf("(%d.%d)", x, y)));
      }
  }
  return km;
}

}  // namespace orel
