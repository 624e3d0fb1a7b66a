/*
 * Runs whole in-memory buffers through zlib's streaming calls, in either direction. Both functions
 * share one loop: hand zlib the next input slice once the last is used up, let it fill a 64 KiB
 * scratch chunk, and append the filled part to the result until zlib reports the end of the
 * stream. Each exit after a successful init must end the z_stream, or its internal state leaks.
 */
#include "platform/zlib_stream.h"

#include <zlib.h>

#include <algorithm>

namespace orel {

namespace {

// zlib counts in 32-bit units; feed it at most this much at a time.
constexpr size_t chunkLimit = 1u << 30;

// Prefers zlib's own detail, which is null for some failures, then the out-of-memory code, then
// the caller's fallback.
std::string zlibMessage(const z_stream& z, int code, const char* fallback) {
  if (z.msg) return std::string("zlib: ") + z.msg;
  if (code == Z_MEM_ERROR) return "zlib: out of memory";
  return fallback;
}

}  // namespace

error zlibCompress(std::string_view data, std::string& sink) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return error("zlib: cannot start the compressor");
  // Remembers where the new stream begins, so that a failure can cut the sink back to what the
  // caller had in it.
  size_t start = sink.size();
  size_t consumed = 0;
  int code = Z_OK;
  std::string chunk(1 << 16, '\0');
  while (code != Z_STREAM_END) {
    if (z.avail_in == 0 && consumed < data.size()) {
      size_t n = std::min(data.size() - consumed, chunkLimit);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
      z.avail_in = static_cast<uInt>(n);
      consumed += n;
    }
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    // Z_FINISH starts once the last slice has been handed over and is repeated until Z_STREAM_END;
    // empty data gets it on the first call and still yields a valid stream.
    code = deflate(&z, consumed == data.size() ? Z_FINISH : Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
      std::string msg = zlibMessage(z, code, "zlib: compression failed");
      deflateEnd(&z);
      sink.resize(start);
      return error(msg);
    }
    sink.append(chunk.data(), chunk.size() - z.avail_out);
  }
  deflateEnd(&z);
  return {};
}

result<std::string> zlibDecompress(std::string_view source, size_t maxSize) {
  if (source.size() < 2) return error("unexpected EOF");
  // The two header bytes: deflate method, a window of at most 32 KiB, a valid check value.
  unsigned cmf = static_cast<unsigned char>(source[0]), flg = static_cast<unsigned char>(source[1]);
  // For example, 0x78 0x9C passes: the method is 8, the window code 7, and 0x789C = 30876 = 31 *
  // 996. Flag 0x20 would call for a preset dictionary, which is refused here.
  if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
    return error("zlib: invalid header");

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return error("zlib: cannot start the decompressor");
  std::string out;
  size_t consumed = 0;
  int code = Z_OK;
  std::string chunk(1 << 16, '\0');
  while (code != Z_STREAM_END) {
    if (z.avail_in == 0) {
      // The checksum closes the stream and is read after the last output, so input that runs out
      // before Z_STREAM_END means a truncated stream.
      if (consumed == source.size()) {
        inflateEnd(&z);
        return error("unexpected EOF");
      }
      size_t n = std::min(source.size() - consumed, chunkLimit);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.data() + consumed));
      z.avail_in = static_cast<uInt>(n);
      consumed += n;
    }
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    code = inflate(&z, Z_NO_FLUSH);
    if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
      std::string msg = zlibMessage(z, code, "zlib: corrupt stream");
      if (code == Z_DATA_ERROR && z.msg && std::string_view(z.msg) == "incorrect data check")
        msg = "zlib: invalid checksum";
      inflateEnd(&z);
      return error(msg);
    }
    size_t produced = chunk.size() - z.avail_out;
    // Tested before appending, so the result never grows past maxSize; content of exactly maxSize
    // bytes passes.
    if (out.size() + produced > maxSize) {
      inflateEnd(&z);
      return error("zlib: content too large");
    }
    out.append(chunk.data(), produced);
  }
  inflateEnd(&z);
  return out;
}

}  // namespace orel
