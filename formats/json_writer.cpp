#include "formats/json_writer.h"

#include <charconv>
#include <cmath>

namespace orel {

void jsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

void jsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  first_.push_back(true);
}

void jsonWriter::endObject() {
  first_.pop_back();
  out_ += '}';
}

void jsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  first_.push_back(true);
}

void jsonWriter::endArray() {
  first_.pop_back();
  out_ += ']';
}

void jsonWriter::key(std::string_view k) {
  beforeValue();
  appendJSONString(out_, k);
  out_ += ':';
  afterKey_ = true;
}

void jsonWriter::string(std::string_view s) {
  beforeValue();
  appendJSONString(out_, s);
}

void jsonWriter::integer(int64_t v) {
  beforeValue();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void jsonWriter::boolean(bool b) {
  beforeValue();
  out_ += b ? "true" : "false";
}

void jsonWriter::null() {
  beforeValue();
  out_ += "null";
}

error jsonWriter::number(double v) {
  if (!std::isfinite(v)) return appendJSONNumber(out_, v);  // only the error; nothing written
  beforeValue();
  return appendJSONNumber(out_, v);
}

error appendJSONNumber(std::string& out, double v) {
  if (std::isnan(v)) return error("json: unsupported value: NaN");
  if (std::isinf(v)) return error(v > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
  char buf[400];  // the longest fixed form below 1e21 has 21 integer digits and 17 decimals
  double a = std::fabs(v);
  bool exponent = a != 0 && (a < 1e-6 || a >= 1e21);
  auto r = std::to_chars(buf, buf + sizeof buf, v,
                         exponent ? std::chars_format::scientific : std::chars_format::fixed);
  char* end = r.ptr;
  if (exponent) {
    // to_chars writes at least two exponent digits (1e-07); one is enough (1e-7).
    char* e = end - 4;
    if (end - buf >= 4 && e[0] == 'e' && e[2] == '0') {
      e[2] = e[3];
      end--;
    }
  }
  out.append(buf, end);
  return {};
}

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscape(std::string& out, uint32_t c) {
  out += "\\u";
  out += hexDigits[(c >> 12) & 15];
  out += hexDigits[(c >> 8) & 15];
  out += hexDigits[(c >> 4) & 15];
  out += hexDigits[c & 15];
}

// The length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t utf8SequenceLength(std::string_view s, size_t i, uint32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c0 = b(i);
  size_t n;
  uint32_t min;
  if (c0 >= 0xc2 && c0 <= 0xdf) n = 2, cp = c0 & 0x1f, min = 0x80;
  else if (c0 >= 0xe0 && c0 <= 0xef) n = 3, cp = c0 & 0x0f, min = 0x800;
  else if (c0 >= 0xf0 && c0 <= 0xf4) n = 4, cp = c0 & 0x07, min = 0x10000;
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; k++) {
    if ((b(i + k) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

}  // namespace

void appendJSONString(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Copy the run of characters that need no escape in one go.
    size_t run = i;
    while (run < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[run]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') break;
      run++;
    }
    out.append(s.data() + i, run - i);
    i = run;
    if (i == s.size()) break;

    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: appendEscape(out, c); break;  // <, >, & and the other control characters
      }
      i++;
      continue;
    }
    uint32_t cp = 0;
    size_t n = utf8SequenceLength(s, i, cp);
    if (n == 0) {
      // A byte that starts no valid sequence: the replacement character keeps the file valid UTF-8.
      out += "\\ufffd";
      i++;
    } else if (cp == 0x2028 || cp == 0x2029) {
      appendEscape(out, cp);
      i += n;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

}  // namespace orel
