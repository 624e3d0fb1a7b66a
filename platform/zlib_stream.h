#pragma once
// zlib streams (RFC 1950) of whole buffers: compression at the default level,
// and decompression that checks the checksum.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace orel {

// Appends the zlib stream of the data, at the default compression level (6), to the sink.
error zlibCompress(std::string_view data, std::string& sink);

// The decompressed content of one zlib stream at the start of the source. Bytes
// after the end of the stream are ignored. Content longer than maxSize is refused,
// so a small hostile file cannot make us allocate without bound.
result<std::string> zlibDecompress(std::string_view source, size_t maxSize = size_t(1) << 30);

}  // namespace orel
