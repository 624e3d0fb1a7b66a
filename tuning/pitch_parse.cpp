// The pitch syntax of keymap files and dialogs, and tempo ratios. Matched by hand.

#include <charconv>
#include <cmath>

#include "platform/format.h"
#include "platform/numbers.h"
#include "tuning/keymap.h"
#include "tuning/pitch.h"

namespace orel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One or more digits and points.
bool isDigitsAndPoints(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c) && c != '.') return false;
  return true;
}

// A part of a ratio or step; a part that is not a valid number counts as 0.
double partValue(std::string_view s) {
  auto r = parseFloat(s);
  return r.ok() ? r.value : 0;
}

// The whole number as an integer, when it is one and fits. Plain digits are
// read exactly, since a float holds integers exactly only up to 2^53.
bool wholeInt(std::string_view digits, double v, int64_t& out) {
  if (!(std::floor(v) == v) || !(std::fabs(v) < 9.2e18)) return false;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec == std::errc() && ptr == digits.data() + digits.size()) return true;
  out = static_cast<int64_t>(v);
  return true;
}

double ratioSemitones(double a, double b) { return 12 * std::log(a / b) / std::log(2.0); }

// Hexadecimal floating point: optional sign, "0x", hex digits with an optional
// point, an optional binary exponent.
bool parseHexFloat(std::string_view s, double& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  s.remove_prefix(2);
  if (s[0] == '+' || s[0] == '-') return false;  // from_chars would take a second sign
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::hex);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  out = negative ? -v : v;
  return true;
}

}  // namespace

result<pitchPtr> parsePitch(std::string_view text, const keymap* km) {
  return parsePitch(text, [km](std::string_view key) -> pitchPtr {
    const keyInfo* k = km ? km->find(key) : nullptr;
    return k ? k->PitchSrc : nullptr;
  });
}

result<pitchPtr> parsePitch(std::string_view text, const std::function<pitchPtr(std::string_view key)>& lookup) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '*') text.remove_prefix(1);

  // Ratio "a/b" and step "a\b" (the step may be negative).
  for (char sep : {'/', '\\'}) {
    auto at = text.find(sep);
    if (at == std::string_view::npos) continue;
    std::string_view left = text.substr(0, at), right = text.substr(at + 1);
    bool negative = sep == '\\' && !left.empty() && left[0] == '-';
    if (negative) left.remove_prefix(1);
    if (!isDigitsAndPoints(left) || !isDigitsAndPoints(right)) continue;
    double a = partValue(left), b = partValue(right);
    int64_t ia, ib;
    bool whole = wholeInt(left, a, ia) && wholeInt(right, b, ib);
    if (negative) a = -a, ia = -ia;
    if (sep == '/') return sharePitch(whole ? ratioPitch(ia, ib) : plainPitch(ratioSemitones(a, b)));
    return sharePitch(whole ? stepPitch(ia, ib) : plainPitch(12 * a / b));
  }

  // A key reference: "@" and a key name on one line.
  if (text.size() >= 2 && text[0] == '@' && text.find('\n') == std::string_view::npos) {
    auto key = text.substr(1);
    if (pitchPtr p = lookup ? lookup(key) : nullptr) return p;
    return error("no key \"" + std::string(key) + "\" in keymap");
  }

  auto v = parseFloat(text);
  if (v.ok()) return sharePitch(plainPitch(v.value));
  double hex;
  if (parseHexFloat(text, hex)) return sharePitch(plainPitch(hex));
  return error("invalid pitch syntax");
}

result<std::pair<uint64_t, uint64_t>> parseRatio(std::string_view text) {
  // The leftmost run of digits followed by ":" or "/" and a digit. A run that
  // fails fails for every later start inside it, so the scan skips past it.
  size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i])) {
      i++;
      continue;
    }
    size_t j = i;
    while (j < text.size() && isDigit(text[j])) j++;
    if (j + 1 < text.size() && (text[j] == ':' || text[j] == '/') && isDigit(text[j + 1])) {
      size_t k = j + 1;
      while (k < text.size() && isDigit(text[k])) k++;
      std::string_view parts[2] = {text.substr(i, j - i), text.substr(j + 1, k - j - 1)};
      uint64_t values[2] = {0, 0};
      for (int p = 0; p < 2; p++) {
        auto [ptr, ec] = std::from_chars(parts[p].data(), parts[p].data() + parts[p].size(), values[p]);
        if (ec != std::errc()) return error("number out of range: " + quote(parts[p]));
      }
      return std::pair{values[0], values[1]};
    }
    i = j;
  }
  return error("could not parse ratio " + quote(text));
}

}  // namespace orel
