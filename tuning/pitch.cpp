#include "tuning/pitch.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "platform/format.h"

namespace orel {

pitchSrc plainPitch(double semitones) { return pitchSrc{semitones, {0, 0}, false}; }
pitchSrc ratioPitch(int64_t num, int64_t den) { return pitchSrc{0, {num, den}, false}; }
pitchSrc stepPitch(int64_t step, int64_t divisions, double size) { return pitchSrc{size, {step, divisions}, true}; }
pitchSrc unmappedPitch() { return pitchSrc{0, {0, 0}, true}; }

double foldPitchClass(double x, double m) {
  double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}

std::string formatFloat6(double v) {
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (std::isnan(v)) return "NaN";
  return strprintf("%f", v);
}

double pitchSrc::semitones() const {
  if (isUnmapped()) return NAN;
  if (isPlain()) return Float;
  if (IsEdx) return static_cast<double>(Ints[0]) * Float / static_cast<double>(Ints[1]);
  return 12 * std::log(static_cast<double>(Ints[0]) / static_cast<double>(Ints[1])) / std::log(2.0);
}

double pitchSrc::classOf(double m) const { return foldPitchClass(semitones(), m); }

namespace {

// Divides out the common factors when both parts are at least 2; other ratios stay as they are.
pitchSrc reduced(int64_t num, int64_t den) {
  if (num >= 2 && den >= 2) {
    int64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
  }
  return ratioPitch(num, den);
}

std::optional<int64_t> mul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// (a/b) x (c/d), reduced. When the plain products overflow, common factors are
// cancelled across first, which gives the same lowest terms; the result is empty
// only when even those do not fit.
std::optional<pitchSrc> ratioProduct(int64_t a, int64_t b, int64_t c, int64_t d) {
  auto num = mul(a, c), den = mul(b, d);
  if (num && den) return reduced(*num, *den);
  if (a < 1 || b < 1 || c < 1 || d < 1) return std::nullopt;
  int64_t g1 = std::gcd(a, d), g2 = std::gcd(c, b);
  num = mul(a / g1, c / g2);
  den = mul(b / g2, d / g1);
  if (num && den) return reduced(*num, *den);
  return std::nullopt;
}

// base^e by squaring; empty on overflow. The squares never exceed the result in
// size when |base| >= 2, so no overflow is reported for a power that fits.
std::optional<int64_t> power(int64_t base, uint64_t e) {
  int64_t result = 1;
  while (e > 0) {
    if (e & 1) {
      auto r = mul(result, base);
      if (!r) return std::nullopt;
      result = *r;
    }
    e >>= 1;
    if (e > 0) {
      auto sq = mul(base, base);
      if (!sq) return std::nullopt;
      base = *sq;
    }
  }
  return result;
}

}  // namespace

pitchSrc pitchSrc::add(const pitchSrc& b) const {
  if (isUnmapped() || b.isUnmapped()) return unmappedPitch();
  double s = b.semitones();
  if (s == 0 || std::fabs(s) == 12) {
    // A unison or an octave in any form keeps this value's own form.
    int d = s > 0 ? 1 : s < 0 ? -1 : 0;
    if (IsEdx) {
      int64_t step;
      if (__builtin_mul_overflow(static_cast<int64_t>(d), Ints[1], &step) ||
          __builtin_add_overflow(Ints[0], step, &step))
        return plainPitch(semitones() + d * Float);
      return pitchSrc{Float, {step, Ints[1]}, true};
    }
    if (Ints[1] != 0) {
      auto r = d > 0 ? ratioProduct(Ints[0], Ints[1], 2, 1)
               : d < 0 ? ratioProduct(Ints[0], Ints[1], 1, 2)
                       : std::optional<pitchSrc>(reduced(Ints[0], Ints[1]));
      return r ? *r : plainPitch(semitones() + 12.0 * d);
    }
  }
  if (IsEdx && b.IsEdx && Float == b.Float && Ints[1] == b.Ints[1]) {
    int64_t step;
    if (__builtin_add_overflow(Ints[0], b.Ints[0], &step)) return plainPitch(semitones() + s);
    return pitchSrc{Float, {step, Ints[1]}, true};
  }
  if (!IsEdx && !b.IsEdx && Ints[1] != 0 && b.Ints[1] != 0) {
    auto r = ratioProduct(Ints[0], Ints[1], b.Ints[0], b.Ints[1]);
    return r ? *r : plainPitch(semitones() + s);
  }
  return plainPitch(semitones() + s);
}

pitchSrc pitchSrc::multiply(int64_t n) const {
  if (isUnmapped()) return *this;
  if (IsEdx) {
    int64_t step;
    if (__builtin_mul_overflow(n, Ints[0], &step)) return plainPitch(static_cast<double>(n) * semitones());
    return pitchSrc{Float, {step, Ints[1]}, true};
  }
  if (Ints[1] != 0) {
    uint64_t e = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    auto num = power(n < 0 ? Ints[1] : Ints[0], e);
    auto den = power(n < 0 ? Ints[0] : Ints[1], e);
    if (!num || !den) return plainPitch(static_cast<double>(n) * semitones());
    return ratioPitch(*num, *den);
  }
  return plainPitch(static_cast<double>(n) * Float);
}

pitchSrc pitchSrc::modulo(const pitchSrc& m) const {
  pitchSrc r = add(pitchSrc{});
  double sm = m.semitones();
  if (sm == 0) return r;
  // A negative or non-finite modulus would never let the folding end.
  if (!(sm > 0) || std::isinf(sm)) return r;
  double sr = r.semitones();
  if (!std::isfinite(sr)) return r;
  auto plainFold = [&] { return plainPitch(foldPitchClass(sr, sm)); };
  // Folding one modulus at a time; values that would need more steps than any
  // real scale does (or that stop moving) are folded in floating point instead.
  constexpr int maxSteps = 100000;
  if (std::fabs(sr / sm) > maxSteps) return plainFold();
  pitchSrc down = m.multiply(-1);
  int steps = 0;
  while (sr > sm) {
    pitchSrc next = r.add(down);
    double sn = next.semitones();
    if (!(sn < sr) || ++steps > maxSteps) return plainFold();
    r = next;
    sr = sn;
  }
  while (sr < 0) {
    pitchSrc next = r.add(m);
    double sn = next.semitones();
    if (!(sn > sr) || ++steps > maxSteps) return plainFold();
    r = next;
    sr = sn;
  }
  return r;
}

std::string pitchSrc::String() const {
  if (isUnmapped()) return "x";
  if (isRatio()) return strprintf("%lld/%lld", static_cast<long long>(Ints[0]), static_cast<long long>(Ints[1]));
  if (isStep() && Float == 12)
    return strprintf("%lld\\%lld", static_cast<long long>(Ints[0]), static_cast<long long>(Ints[1]));
  return formatFloat6(isStep() ? semitones() : Float);
}

}  // namespace orel
