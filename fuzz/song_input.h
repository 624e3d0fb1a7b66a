#pragma once
// The song fuzzers' input: the bytes after the first as they are (first byte
// even), or compressed into a valid zlib stream (first byte odd) so the fuzzer
// also reaches the JSON decoder behind the inflater.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/zlib_stream.h"

inline std::string songInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!(data[0] & 1)) return std::string(body);
  std::string input;
  if (orel::zlibCompress(body, input).failed()) abort();
  return input;
}
