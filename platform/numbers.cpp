/*
 * Turns text into numbers with scans that accept a string only as a whole, blanks included among
 * the refused characters, and reports the outcome in a numResult. On a syntax error the value is
 * 0. The integer and hexadecimal readers build the value digit by digit and test for overflow
 * before each step; the floating-point reader checks the grammar itself and leaves the conversion
 * to std::from_chars.
 */
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orel {

numResult<int64_t> parseInt(std::string_view s, int64_t lo, int64_t hi) {
  numResult<int64_t> r;
  std::string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return {0, numError::syntax};
  for (char c : digits)
    if (c < '0' || c > '9') return {0, numError::syntax};
  // Accumulate as a negative number so that INT64_MIN fits.
  int64_t v = 0;
  for (char c : digits) {
    int d = c - '0';
    // Tests whether v * 10 - d would fall below INT64_MIN without computing it. Division truncates
    // toward zero, so with v at -922337203685477580 a digit 8 passes and lands exactly on
    // INT64_MIN, while a 9 is out of range.
    if (v < (INT64_MIN + d) / 10) return {negative ? INT64_MIN : INT64_MAX, numError::range};
    v = v * 10 - d;
  }
  if (!negative) {
    // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus sign has to
    // stop before the negation.
    if (v == INT64_MIN) return {INT64_MAX, numError::range};
    v = -v;
  }
  r.value = v;
  // A number outside [lo, hi] is still returned as read, not moved to the nearer bound.
  if (v < lo || v > hi) r.err = numError::range;
  return r;
}

numResult<uint64_t> parseHex(std::string_view s, int bits) {
  if (s.empty()) return {0, numError::syntax};
  uint64_t v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) return {0, numError::syntax};
    // Looks at the top four bits before the shift would push them out. With bits = 8, "1FF"
    // reaches 0x1F after two digits, and 0x1F >> 4 is 1, so the third is refused; leading zeros
    // cost nothing. The shift count needs bits to be 4 to 64.
    if (v >> (bits - 4)) return {0, numError::range};
    v = v << 4 | static_cast<uint64_t>(d);
  }
  if (bits < 64 && (v >> bits)) return {0, numError::range};
  return {v, numError::none};
}

namespace {

// Only a is folded, by setting bit 0x20, so b must consist of lower-case letters.
bool equalsFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if ((a[i] | 0x20) != b[i]) return false;
  return true;
}

}  // namespace

numResult<double> parseFloat(std::string_view s) {
  std::string_view body = s;
  bool negative = false;
  // from_chars accepts no leading plus, so the sign is taken off here and put back on the result.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const double inf = std::numeric_limits<double>::infinity();
  if (equalsFold(body, "inf") || equalsFold(body, "infinity")) return {negative ? -inf : inf};
  if (equalsFold(body, "nan")) return {std::numeric_limits<double>::quiet_NaN()};
  // Only plain decimal syntax: digits, at most one point, an optional exponent.
  size_t i = 0, mantissaDigits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') i++, mantissaDigits++;
  if (i < body.size() && body[i] == '.') {
    i++;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') i++, mantissaDigits++;
  }
  if (mantissaDigits == 0) return {0, numError::syntax};
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    i++;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) i++;
    size_t expStart = i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') i++;
    // Left to itself, from_chars would read "1e" as 1 and stop before the bare exponent.
    if (i == expStart) return {0, numError::syntax};
  }
  if (i != body.size()) return {0, numError::syntax};
  double v = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unset; tell overflow from underflow by the exponent.
    bool overflow = false;
    for (size_t k = 0; k < body.size(); k++)
      if (body[k] == 'e' || body[k] == 'E') overflow = k + 1 < body.size() && body[k + 1] != '-';
    if (body.find_first_of("eE") == std::string_view::npos) overflow = true;
    double r = overflow ? inf : 0.0;
    return {negative ? -r : r, numError::range};
  }
  if (ec != std::errc() || ptr != body.data() + body.size()) return {0, numError::syntax};
  return {negative ? -v : v};
}

}  // namespace orel
