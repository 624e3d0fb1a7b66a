#pragma once
// zlib streams (RFC 1950): compression of whole buffers at the default level,
// and decompression as a stream that checks the checksum.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace orel {

// Appends the zlib stream of the data, at the default compression level (6), to the sink.
error zlibCompress(std::string_view data, std::string& sink);

// Where bytes come from: up to n of them into buf, 0 at the end, or an error.
using byteSource = std::function<result<size_t>(char* buf, size_t n)>;

// Decompresses one zlib stream while it is read from a source, a piece at a time,
// so neither the source nor its content is ever held whole. It stops at the first
// fault. Bytes after the end of the stream are not read.
class zlibReader {
 public:
  enum class fault { none, empty, notZlib, truncated, damaged, source };

  explicit zlibReader(byteSource source);
  ~zlibReader();
  zlibReader(const zlibReader&) = delete;
  zlibReader& operator=(const zlibReader&) = delete;

  // Up to n bytes of content; 0 once the stream has ended and its checksum agreed.
  // After an error every further read returns it again.
  result<size_t> read(char* buf, size_t n);
  fault lastFault() const { return fault_; }

 private:
  struct state;
  result<size_t> fail(fault f, std::string text);

  byteSource source_;
  std::unique_ptr<state> st_;
  fault fault_ = fault::none;
  error err_;
};

// The decompressed content of one zlib stream at the start of the source. Bytes
// after the end of the stream are ignored. Content longer than maxSize is refused,
// so a small hostile file cannot make us allocate without bound.
result<std::string> zlibDecompress(std::string_view source, size_t maxSize = size_t(1) << 30);

// A source that reads a buffer in memory.
byteSource memorySource(std::string_view data);

}  // namespace orel
