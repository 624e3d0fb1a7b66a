#include "tuning/note_namer.h"

#include <charconv>
#include <cmath>

namespace orel {

namespace {

int bucketOf(double cls, int count) {
  int b = static_cast<int>(cls * (count / 12.0));
  return b < 0 ? 0 : b >= count ? count - 1 : b;
}

// Truncation toward zero that saturates instead of overflowing.
int64_t truncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

bool matches(double cls, double pc) {
  double d = std::fabs(cls - pc);
  return d < 0.01 || d > 11.99;  // the second case: classes on either side of 0
}

const std::string& label(const keyInfo* m) { return m->Name.empty() ? m->Key : m->Name; }

}  // namespace

std::vector<const keyInfo*> namingModifiers(const keymap& km) {
  std::vector<const keyInfo*> mods;
  for (const auto& k : km.Items)
    if (k.IsMod && mods.size() < maxNamingModifiers) mods.push_back(&k);
  return mods;
}

std::string withOctave(const std::string& name, double y) {
  int64_t octave = truncToInt(y + 0.01) / 12;
  bool digitEnd = !name.empty() && name.back() >= '0' && name.back() <= '9';
  std::string out = name;
  if (digitEnd) out += '-';
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, octave);
  out.append(buf, r.ptr);
  return out;
}

noteNamer::noteNamer(const keymap& km) : km_(km), mods_(namingModifiers(km)) {
  for (const auto* m : mods_) modSteps_.push_back(m->pitch().semitones());
  std::vector<int> bucketOfEntry;
  for (size_t i = 0; i < km.Items.size(); i++) {
    const auto& k = km.Items[i];
    if (k.IsMod) continue;
    double cls = k.pitch().classOf(12);
    if (std::isnan(cls)) continue;  // matches nothing
    entries_.push_back({cls, static_cast<uint32_t>(i), !k.Name.empty()});
    bucketOfEntry.push_back(bucketOf(cls, bucketCount));
  }
  // Counting sort into buckets keeps each bucket in entry order.
  for (int b : bucketOfEntry) bucketStart_[b + 1]++;
  for (int b = 0; b < bucketCount; b++) bucketStart_[b + 1] += bucketStart_[b];
  byBucket_.resize(entries_.size());
  auto next = bucketStart_;
  for (size_t pos = 0; pos < entries_.size(); pos++) byBucket_[next[bucketOfEntry[pos]]++] = static_cast<uint32_t>(pos);
  for (int b : bucketOfEntry)
    for (int db = -2; db <= 2; db++) nearEntries_[(b + db + bucketCount) % bucketCount] = true;
}

noteNamer::match noteNamer::probe(double y) const {
  match m;
  // Most tries land where no entry is near; a quick fold (for pitches of any
  // sensible size within far less than a bucket of the exact one) rules those
  // out before the exact remainder.
  if (std::fabs(y) < 1e9 && !nearEntries_[bucketOf(y - 12 * std::floor(y / 12), bucketCount)]) return m;
  double pc = foldPitchClass(y);
  if (std::isnan(pc)) return m;
  int b = bucketOf(pc, bucketCount);
  for (int db = -1; db <= 1; db++) {
    int n = (b + db + bucketCount) % bucketCount;
    for (uint32_t i = bucketStart_[n]; i < bucketStart_[n + 1]; i++) {
      uint32_t pos = byBucket_[i];
      if (pos >= m.named) break;  // ascending: nothing later in this bucket comes first
      const entry& e = entries_[pos];
      if (!matches(e.cls, pc)) continue;
      if (pos < m.any) m.any = pos;
      if (e.named) m.named = pos;
    }
  }
  return m;
}

std::string noteNamer::notatePitch(bool octave, double x) const {
  // The tries in order: no modifier, each alone, each ordered pair. The first
  // try with a named match wins; failing that, the first try with any match
  // gives the entry's pitch text.
  const int n = static_cast<int>(mods_.size());
  int anyI = -2, anyJ = -1;  // -2: no match yet; -1: no modifier
  uint32_t anyPos = 0;
  double anyY = 0;
  auto finish = [&](const std::string& text, int i, int j, double y) {
    std::string s = text;
    if (i >= 0) s += label(mods_[i]);
    if (j >= 0) s += label(mods_[j]);
    return octave ? withOctave(s, y) : s;
  };
  auto attempt = [&](int i, int j, double y, std::string& out) {
    match m = probe(y);
    if (m.named != UINT32_MAX) {
      out = finish(km_.Items[entries_[m.named].item].Name, i, j, y);
      return true;
    }
    if (m.any != UINT32_MAX && anyI == -2) {
      anyI = i, anyJ = j, anyPos = m.any, anyY = y;
    }
    return false;
  };
  std::string out;
  if (attempt(-1, -1, x, out)) return out;
  for (int i = 0; i < n; i++)
    if (attempt(i, -1, x - modSteps_[i], out)) return out;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (attempt(i, j, x - modSteps_[i] - modSteps_[j], out)) return out;
  if (anyI == -2) return "";
  return finish(km_.Items[entries_[anyPos].item].pitch().String(), anyI, anyJ, anyY);
}

}  // namespace orel
