// Scala scale files (with the keyboard mapping of the same name beside them,
// tuning/scala_kbm.cpp): a description line, the number of notes, then one note per
// line as cents or a ratio; "!" lines are comments.

#include "tuning/scala.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "tuning/keymap_generators.h"
#include "tuning/scala_kbm.h"

namespace orel {

namespace {

constexpr size_t maxLineLength = 65536;
const char* const invalidScale = "invalid scale file";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

size_t digitsAt(std::string_view s, size_t i) {
  size_t j = i;
  while (j < s.size() && isDigit(s[j])) j++;
  return j - i;
}

// A ratio part: a positive whole number; past 64 bits it is kept as a float only.
bool ratioPart(std::string_view digits, int64_t& whole, double& approx) {
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  auto f = parseFloat(digits);
  approx = f.value;
  if (ec != std::errc()) whole = 0;
  return f.ok() && approx > 0;
}

// Hands out the lines of a file one at a time; nextLine returns false at the end
// and at a line too long to be a scale line.
using lineSource = std::function<bool(std::string&)>;

// The degrees of a scale file, from the unison to the period.
result<std::vector<pitchSrc>> readScale(const lineSource& nextLine) {
  // Counted lines: every line but comments, empty ones included.
  std::string line;
  auto nextCounted = [&](std::string_view& out) {
    while (nextLine(line)) {
      out = trimmed(line);
      if (!out.empty() && out[0] == '!') continue;
      return true;
    }
    return false;
  };
  std::string_view text;
  if (!nextCounted(text)) return error(invalidScale);  // the description
  if (!nextCounted(text)) return error(invalidScale);
  uint16_t count = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || count == 0) return error(invalidScale);
  std::vector<pitchSrc> s{ratioPitch(1, 1)};
  s.reserve(count + 1);
  for (int k = 1; k <= count; k++) {
    if (!nextCounted(text)) return error(invalidScale);
    auto p = parseScalaPitch(text);
    if (p.failed()) return p.err();
    s.push_back(*p);
  }
  return s;
}

// The keymap of a scale; a keyboard mapping replaces the MIDI rows of the layout.
result<std::shared_ptr<keymap>> scaleKeymap(const std::vector<pitchSrc>& s, const std::string& name,
                                            std::optional<std::string_view> kbmText) {
  auto km = genScaleKeymap(name, s);
  if (kbmText) {
    auto mapping = parseKeyboardMapping(*kbmText);
    if (mapping.failed()) return mapping.err();
    auto& items = km->Items;
    auto firstRow = std::find_if(items.begin(), items.end(), [](const keyInfo& k) { return isMidiRowKey(k.Key); });
    std::set<std::string> names;
    for (auto it = items.begin(); it != firstRow; ++it) names.insert(it->Name);
    auto rows = keyboardMappingRows(s, *mapping, names);
    if (rows.failed()) return rows.err();
    size_t at = static_cast<size_t>(firstRow - items.begin());
    std::erase_if(items, [](const keyInfo& k) { return isMidiRowKey(k.Key); });
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), rows->begin(), rows->end());
  }
  km->duplicateOctave(s.back());
  km->setMidiPattern();
  return km;
}

// Reads lines from an open file without ever holding more than one long line.
bool readFileLine(FILE* f, std::string& line, bool& failed) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
    if (line.size() > maxLineLength + 1) return false;
  }
  if (c == EOF && std::ferror(f)) {
    failed = true;
    return false;
  }
  if (!line.empty() && line.back() == '\r' && c == '\n') line.pop_back();
  return any && line.size() <= maxLineLength;
}

// The .kbm beside a .scl: the same name with ".kbm" for its ".scl" ending.
std::string kbmPathOf(const std::string& sclPath) {
  std::string p = sclPath;
  if (p.size() >= 4 && p.compare(p.size() - 4, 4, ".scl") == 0) p.resize(p.size() - 4);
  return p + ".kbm";
}

result<std::shared_ptr<keymap>> importFile(const std::string& path, const std::string& name) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return osError("open", path, errno);
  bool failed = false;
  auto s = readScale([&](std::string& line) { return readFileLine(f, line, failed); });
  int e = errno;
  std::fclose(f);
  if (failed) return osError("read", path, e);
  if (s.failed()) return s.err();
  std::string kbmPath = kbmPathOf(path);
  std::error_code ec;
  if (!std::filesystem::exists(kbmPath, ec)) return scaleKeymap(*s, name, std::nullopt);
  auto kbm = readFile(kbmPath);
  if (kbm.failed()) return kbm.err();
  auto km = scaleKeymap(*s, name, *kbm);
  if (km.failed()) return error(kbmPath + ": " + km.err().text);
  return km;
}

}  // namespace

result<pitchSrc> parseScalaPitch(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
  bool negative = false;
  size_t signAt = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  size_t whole = digitsAt(text, i);
  size_t end = i + whole;
  if (end < text.size() && text[end] == '.') {
    // Cents: digits with a point, at least one digit on either side.
    size_t frac = digitsAt(text, end + 1);
    if (whole + frac == 0) return error(invalidScale);
    auto cents = parseFloat(text.substr(signAt, end + 1 + frac - signAt));
    if (!cents.ok()) return error(invalidScale);
    return plainPitch(cents.value / 100);
  }
  if (whole == 0 || negative) return error(invalidScale);
  std::string_view num = text.substr(i, whole), den = "1";
  if (end < text.size() && text[end] == '/') {
    size_t d = digitsAt(text, end + 1);
    if (d == 0) return error(invalidScale);
    den = text.substr(end + 1, d);
  }
  int64_t n, m;
  double fn, fm;
  if (!ratioPart(num, n, fn) || !ratioPart(den, m, fm)) return error(invalidScale);
  if (n == 0 || m == 0) return plainPitch(12 * std::log(fn / fm) / std::log(2.0));  // beyond 64 bits
  return ratioPitch(n, m);
}

std::string sclNameOf(const std::string& fileName) {
  std::string name = baseName(fileName);
  if (auto at = name.find(".scl"); at != std::string::npos) name.erase(at, 4);
  return name;
}

result<std::shared_ptr<keymap>> keymapFromScl(std::string_view text, const std::string& name,
                                              std::optional<std::string_view> kbmText) {
  size_t pos = 0;
  auto s = readScale(
      [&](std::string& line) {
        if (pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        bool hasEnd = end != std::string_view::npos;
        if (!hasEnd) end = text.size();
        if (end - pos > maxLineLength + 1) return false;  // too long even with a CR dropped
        line.assign(text.substr(pos, end - pos));
        pos = hasEnd ? end + 1 : text.size();
        if (hasEnd && !line.empty() && line.back() == '\r') line.pop_back();
        return line.size() <= maxLineLength;
      });
  if (s.failed()) return s.err();
  return scaleKeymap(*s, name, kbmText);
}

result<std::shared_ptr<keymap>> keymapFromSclFile(const std::string& fileName) {
  return importFile(findTreeFile({std::string(keymapsDir), fileName}), sclNameOf(fileName));
}

result<std::shared_ptr<keymap>> keymapFromSclPath(const std::string& path) {
  return importFile(path, sclNameOf(path));
}

}  // namespace orel
