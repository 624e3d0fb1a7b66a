// Note names from a keymap, and the key signature.

#include <cmath>

#include "tuning/keymap.h"
#include "tuning/note_namer.h"

namespace orel {

// Indexes the entries anew on each call; to name many pitches, keep one noteNamer.
std::string keymap::notatePitch(bool octave, double x) const { return noteNamer(*this).notatePitch(octave, x); }

// The plain search that noteNamer speeds up; kept as the definition it must match.
std::string keymap::notatePitchHelper(bool pitchText, bool octave, double x) const {
  auto r = notatePitchWithMods(pitchText, octave, {}, x);
  if (!r.empty()) return r;
  auto mods = namingModifiers(*this);
  for (const auto* m : mods) {
    r = notatePitchWithMods(pitchText, octave, {m}, x);
    if (!r.empty()) return r;
  }
  // Ordered pairs, a modifier with itself included; the order decides the suffix.
  for (const auto* a : mods)
    for (const auto* b : mods) {
      r = notatePitchWithMods(pitchText, octave, {a, b}, x);
      if (!r.empty()) return r;
    }
  return "";
}

std::string keymap::notatePitchWithMods(bool pitchText, bool octave, const std::vector<const keyInfo*>& mods,
                                        double x) const {
  std::string suffix;
  double y = x;
  for (const auto* m : mods) {
    suffix += m->Name.empty() ? m->Key : m->Name;
    // Modifiers come off the pitch before the search: with an entry C at 0 and a modifier # of 1,
    // x = 1 looks for class 0 and gives C#.
    y -= m->pitch().semitones();
  }
  double pc = foldPitchClass(y);
  for (const auto& k : Items) {
    if (k.IsMod) continue;
    double d = std::fabs(k.pitch().classOf(12) - pc);
    // Classes meet across 0, so 11.995 matches 0; the negated test also skips a NaN distance.
    if (!(d < 0.01 || d > 11.99)) continue;
    if (!pitchText && k.Name.empty()) continue;  // a matching entry without a name is passed over
    std::string text = (pitchText ? k.pitch().String() : k.Name) + suffix;
    // The octave is that of the entry, not of x: for x = 11 and a modifier of -1, y is 12 and the
    // octave 1.
    return octave ? withOctave(text, y) : text;
  }
  return "";
}

double keymap::adjustPerKeySig(double x) const {
  double pc = foldPitchClass(x);
  for (const auto& [cls, offset] : keySig)
    if (std::fabs(cls - pc) < 0.01) return x + (offset ? offset->semitones() : 0);
  return x;
}

keySignature copyKeySig(const keySignature& m) {
  keySignature out;
  // A null offset becomes an explicit zero, and ratios come back reduced.
  for (const auto& [cls, offset] : m) out[cls] = sharePitch(offset ? offset->add(pitchSrc{}) : pitchSrc{});
  return out;
}

}  // namespace orel
