#pragma once
// Exact pitch offsets: a ratio (3/2), an equal-division step (7\12) or plain semitones.
// Values are immutable and shared; every operation returns a new value.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"

namespace orel {

struct keymap;
struct pitchSrc;
using pitchPtr = std::shared_ptr<const pitchSrc>;

struct pitchSrc {
  double Float = 0;          // plain: semitones; step: size of the divided interval
  int64_t Ints[2] = {0, 0};  // ratio: numerator, denominator; step: step, divisions
  bool IsEdx = false;        // set for the step form

  // The form follows from the fields: no divisions means plain, then IsEdx means a step.
  bool isPlain() const { return Ints[1] == 0; }
  bool isStep() const { return Ints[1] != 0 && IsEdx; }
  bool isRatio() const { return Ints[1] != 0 && !IsEdx; }
  // An unmapped MIDI key (written "x"): plays nothing. It takes the one field
  // combination no other form produces (a step flag without a size or divisions).
  bool isUnmapped() const { return IsEdx && Float == 0 && Ints[0] == 0 && Ints[1] == 0; }

  double semitones() const;
  // The offset folded into [0, m): `class` of the pitch.
  double classOf(double m) const;
  // Transposed by an interval; ratio results come back reduced.
  pitchSrc add(const pitchSrc& interval) const;
  // The interval taken n times (a power of a ratio, not reduced).
  pitchSrc multiply(int64_t n) const;
  // Folded into [0, modulus], both ends included. Moduli of positive size only;
  // any other modulus returns the value unfolded.
  pitchSrc modulo(const pitchSrc& modulus) const;
  // "3/2", "7\12", or six decimals of the semitones for every other value.
  std::string String() const;

  bool operator==(const pitchSrc& o) const {
    return Float == o.Float && Ints[0] == o.Ints[0] && Ints[1] == o.Ints[1] && IsEdx == o.IsEdx;
  }
};

pitchSrc plainPitch(double semitones);
pitchSrc ratioPitch(int64_t num, int64_t den);
// A step of an equal division of an interval of `size` semitones (12 for the octave).
pitchSrc stepPitch(int64_t step, int64_t divisions, double size = 12);
// The value of an unmapped key: its semitones are NaN, arithmetic keeps it unmapped.
pitchSrc unmappedPitch();
inline pitchPtr sharePitch(const pitchSrc& p) { return std::make_shared<const pitchSrc>(p); }

// Folds semitones into [0, m): remainder with the dividend's sign, plus m when negative.
double foldPitchClass(double x, double m = 12);

// Six decimals ("%f"), infinities as "+Inf"/"-Inf".
std::string formatFloat6(double v);

// Reads the pitch syntax: ratio "3/2", step "7\12", key reference "@Q" (looked up
// in the keymap, which may be null; returns that entry's value itself) or plain
// semitones. A leading "*" (the modifier mark) is dropped.
result<pitchPtr> parsePitch(std::string_view text, const keymap* km);
// The same with the key references resolved by a function (null: no such key).
result<pitchPtr> parsePitch(std::string_view text, const std::function<pitchPtr(std::string_view key)>& lookup);

// The leftmost "a:b" or "a/b" of digits anywhere in the text (tempo ratios).
result<std::pair<uint64_t, uint64_t>> parseRatio(std::string_view text);

}  // namespace orel
