#pragma once
// Number readers that tell a syntax error from an out-of-range error.
// They never depend on the user's locale.

#include <cstdint>
#include <string_view>

namespace orel {

enum class numError { none, syntax, range };

template <class T>
struct numResult {
  T value{};
  numError err = numError::none;
  bool ok() const { return err == numError::none; }
};

// An optional sign and decimal digits, the whole text, within [lo, hi].
numResult<int64_t> parseInt(std::string_view s, int64_t lo = INT64_MIN, int64_t hi = INT64_MAX);

// Hexadecimal digits (either case, at least one), the whole text, at most `bits` bits.
numResult<uint64_t> parseHex(std::string_view s, int bits);

// A decimal floating-point number, the whole text: optional sign, digits with an
// optional point and exponent, or "inf"/"infinity"/"nan" in any case. Out of range
// gives numError::range with the value set to +-Inf (or 0 on underflow).
numResult<double> parseFloat(std::string_view s);

}  // namespace orel
