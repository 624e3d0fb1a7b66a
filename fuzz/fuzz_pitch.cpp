// parsePitch and parseRatio on any text, and the arithmetic on what they read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tuning/keymap.h"
#include "tuning/pitch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orel;
  // Built on the first input and kept for all later ones, so no input may change it.
  static const auto km = [] {
    auto k = newEmptyKeymap("fuzz");
    k->Items.push_back({"Q", false, 0, "C", sharePitch(ratioPitch(3, 2))});
    k->Items.push_back({"W", false, 0, "", sharePitch(stepPitch(7, 12))});
    return k;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parseRatio(text);
  auto p = parsePitch(text, km.get());
  // Text that is no pitch is an ordinary outcome.
  if (p.failed()) return 0;
  const pitchSrc& v = **p;
  (void)v.String();
  (void)v.classOf(12);
  // The list holds a copy of v, so v also meets itself. Both operand orders run, as modulo depends
  // on the order.
  for (const pitchSrc& other : {v, ratioPitch(2, 1), ratioPitch(3, 2), stepPitch(5, 12), plainPitch(0.5)}) {
    (void)v.add(other).String();
    (void)other.add(v).String();
    (void)v.modulo(other).String();
    (void)other.modulo(v).String();
  }
  // The two extremes of int64_t probe overflow beside zero and small factors.
  for (int64_t n : {int64_t{-3}, int64_t{0}, int64_t{7}, int64_t{127}, INT64_MIN, INT64_MAX})
    (void)v.multiply(n).String();
  return 0;
}
