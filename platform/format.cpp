/*
 * Turns values into text for messages. The printf pair measures the result first, then fills a
 * string of that size; quote and formatFloat2 build on it. quote passes multi-byte UTF-8 sequences
 * through whole and handles other bytes singly, and quoteList applies it to each item.
 */
#include "platform/format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace orel {

std::string vstrprintf(const char* fmt, va_list args) {
  va_list copy;
  // Formatting uses up a va_list, so the measuring pass gets the copy and args stays fresh for the
  // second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte is the terminator, which lands on the string's own.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string strprintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = vstrprintf(fmt, args);
  va_end(args);
  return out;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte starts none.
size_t utf8SequenceLength(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The top bits give the length: 0xC3 >> 5 is 6, so two bytes; a lone 0x80 matches no pattern and
  // gives 0.
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; k++)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace

std::vector<std::string> splitAll(std::string_view s, char sep) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    // With no further sep the rest is the last piece, so empty text gives one empty piece.
    pieces.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = utf8SequenceLength(s, i);
    if (len > 1) {
      out.append(s.substr(i, len));
      i += len;
      continue;
    }
    i++;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        // A byte that starts no sequence also ends up here: 0xFF becomes \xff.
        if (c < 0x20 || c >= 0x7F) out += strprintf("\\x%02x", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string formatList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); i++) out += (i ? " " : "") + items[i];
  return out + "]";
}

std::string quoteList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); i++) out += (i ? " " : "") + quote(items[i]);
  return out + "]";
}

std::string formatFloat2(double v) {
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (std::isnan(v)) return "NaN";
  return strprintf("%.2f", v);
}

}  // namespace orel
