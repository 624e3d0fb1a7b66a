#pragma once
// A JSON encoder with the song file's rules: keys in the caller's order,
// numbers in the shortest form that reads back to the same value (exponent
// form only below 1e-6 and from 1e21 on), and text with <, >, &, U+2028,
// U+2029 and control characters escaped. It appends to a string.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace orel {

class jsonWriter {
 public:
  explicit jsonWriter(std::string& out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The key of the next member of the open object.
  void key(std::string_view k);

  void string(std::string_view s);
  void integer(int64_t v);
  void boolean(bool b);
  void null();
  // Fails for a value without a JSON form (NaN and infinities); nothing is written then.
  error number(double v);

 private:
  void beforeValue();

  std::string& out_;
  std::vector<bool> first_;  // per open container: no member written yet
  bool afterKey_ = false;
};

// The encoder's pieces, for callers that build JSON by hand.
void appendJSONString(std::string& out, std::string_view s);
error appendJSONNumber(std::string& out, double v);

}  // namespace orel
