#include "formats/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace orel {

namespace {

// zlib counts in 32-bit units; feed it at most this much at a time.
constexpr size_t chunkLimit = 1u << 30;
constexpr size_t inputChunk = 1u << 16;

std::string zlibMessage(const z_stream& z, int code, const char* fallback) {
  if (z.msg) return std::string("zlib: ") + z.msg;
  if (code == Z_MEM_ERROR) return "zlib: out of memory";
  return fallback;
}

// Large buffers are compressed in blocks on several threads, each block primed with
// the 32 KiB before it and ended on a byte boundary (a sync flush), so that the
// blocks joined make one stream at the same level, as a single pass would.
constexpr size_t parallelBlock = size_t(1) << 20;
constexpr size_t parallelFrom = 4 * parallelBlock;
constexpr size_t window = size_t(1) << 15;

error deflateBlock(std::string_view data, size_t from, size_t to, std::string& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return error("zlib: cannot start the compressor");
  struct ender {
    z_stream& z;
    ~ender() { deflateEnd(&z); }
  } end{z};  // also when the output cannot be allocated
  const bool last = to == data.size();
  if (from > 0) {
    size_t d = std::min(window, from);
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(data.data() + from - d), static_cast<uInt>(d));
  }
  out.resize(deflateBound(&z, static_cast<uLong>(to - from)) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + from));
  z.avail_in = static_cast<uInt>(to - from);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int code = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  bool done = last ? code == Z_STREAM_END : code == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  std::string msg = done ? "" : zlibMessage(z, code, "zlib: compression failed");
  out.resize(out.size() - z.avail_out);
  out.shrink_to_fit();  // the blocks wait for one another: hold only what they compressed to
  return msg.empty() ? error() : error(msg);
}

// Appends the zlib stream of a large buffer to the sink, or leaves the sink as it was and fails.
error compressInBlocks(std::string_view data, std::string& sink) {
  size_t blocks = (data.size() + parallelBlock - 1) / parallelBlock;
  std::vector<std::string> out(blocks);
  std::vector<error> errors(blocks);
  std::atomic<size_t> next{0};
  // Out of memory fails its block, not the program: no exception may leave a helper
  // thread, nor this thread while the helpers run. Once they are done it is thrown
  // here, as a single pass throws it, for the caller to tell.
  std::atomic<bool> outOfMemory{false};
  auto work = [&] {
    for (size_t b; !outOfMemory && (b = next.fetch_add(1)) < blocks;) {
      try {
        errors[b] = deflateBlock(data, b * parallelBlock, std::min(data.size(), (b + 1) * parallelBlock), out[b]);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
  };
  int threads = std::clamp(usableProcessors(), 1, 8);  // as many as taskset allows, as the render
  std::vector<std::thread> pool;
  try {
    for (int i = 1; i < threads; i++) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers: this thread does the rest.
  } catch (const std::bad_alloc&) {
    // The same.
  }
  work();
  for (auto& t : pool) t.join();
  if (outOfMemory) throw std::bad_alloc();
  for (const auto& e : errors)
    if (e.failed()) return e;
  size_t total = 2 + 4;
  for (const auto& block : out) total += block.size();
  sink.reserve(sink.size() + total);
  sink += "\x78\x9C";  // deflate, 32 KiB window, the default level
  for (auto& block : out) {
    sink += block;
    std::string().swap(block);
  }
  uLong sum = adler32_z(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size());
  for (int i = 3; i >= 0; i--) sink.push_back(static_cast<char>((sum >> (8 * i)) & 0xFF));
  return {};
}

}  // namespace

error zlibCompress(std::string_view data, std::string& sink) {
  if (data.size() >= parallelFrom) return compressInBlocks(data, sink);
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return error("zlib: cannot start the compressor");
  size_t start = sink.size();
  // Smaller than the blocks' threshold: zlib takes it in one go.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int code = Z_OK;
  std::string chunk(1 << 16, '\0');
  while (code != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    code = deflate(&z, Z_FINISH);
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

struct zlibReader::state {
  z_stream z{};
  bool started = false, ended = false, sourceEnded = false;
  std::vector<char> in = std::vector<char>(inputChunk);
};

zlibReader::zlibReader(byteSource source) : source_(std::move(source)), st_(std::make_unique<state>()) {}

zlibReader::~zlibReader() {
  if (st_->started) inflateEnd(&st_->z);
}

result<size_t> zlibReader::fail(fault f, std::string text) {
  fault_ = f;
  err_ = error(std::move(text));
  return err_;
}

result<size_t> zlibReader::read(char* buf, size_t n) {
  if (fault_ != fault::none) return err_;
  state& s = *st_;
  z_stream& z = s.z;
  if (s.ended || n == 0) return size_t(0);
  auto refill = [&]() -> error {
    auto got = source_(s.in.data(), s.in.size());
    if (got.failed()) return got.err();
    if (*got == 0) s.sourceEnded = true;
    z.next_in = reinterpret_cast<Bytef*>(s.in.data());
    z.avail_in = static_cast<uInt>(*got);
    return {};
  };
  if (!s.started) {
    // The two header bytes: deflate method, a window of at most 32 KiB, a valid check value.
    while (z.avail_in < 2 && !s.sourceEnded) {
      size_t have = z.avail_in;
      if (have) s.in[0] = static_cast<char>(*z.next_in);
      auto got = source_(s.in.data() + have, s.in.size() - have);
      if (got.failed()) return fail(fault::source, got.err().text);
      if (*got == 0) s.sourceEnded = true;
      z.next_in = reinterpret_cast<Bytef*>(s.in.data());
      z.avail_in = static_cast<uInt>(have + *got);
    }
    if (z.avail_in == 0) return fail(fault::empty, "unexpected EOF");
    if (z.avail_in < 2) return fail(fault::truncated, "unexpected EOF");
    unsigned cmf = z.next_in[0], flg = z.next_in[1];
    if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
      return fail(fault::notZlib, "zlib: invalid header");
    Bytef* next = z.next_in;
    uInt avail = z.avail_in;
    if (inflateInit(&z) != Z_OK) return fail(fault::damaged, "zlib: cannot start the decompressor");
    z.next_in = next;
    z.avail_in = avail;
    s.started = true;
  }
  z.next_out = reinterpret_cast<Bytef*>(buf);
  z.avail_out = static_cast<uInt>(std::min(n, chunkLimit));
  while (z.avail_out == std::min(n, chunkLimit)) {
    if (z.avail_in == 0) {
      if (s.sourceEnded) return fail(fault::truncated, "unexpected EOF");
      if (error e = refill(); e.failed()) return fail(fault::source, e.text);
      if (s.sourceEnded) return fail(fault::truncated, "unexpected EOF");
    }
    int code = inflate(&z, Z_NO_FLUSH);
    if (code == Z_STREAM_END) {
      s.ended = true;
      break;
    }
    if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
      std::string msg = zlibMessage(z, code, "zlib: corrupt stream");
      if (code == Z_DATA_ERROR && z.msg && std::string_view(z.msg) == "incorrect data check")
        msg = "zlib: invalid checksum";
      return fail(fault::damaged, msg);
    }
  }
  return std::min(n, chunkLimit) - z.avail_out;
}

byteSource memorySource(std::string_view data) {
  return [data](char* buf, size_t n) mutable -> result<size_t> {
    size_t k = std::min(n, data.size());
    std::memcpy(buf, data.data(), k);
    data.remove_prefix(k);
    return k;
  };
}

result<std::string> zlibDecompress(std::string_view source, size_t maxSize) {
  zlibReader reader(memorySource(source));
  std::string out;
  std::string chunk(1 << 16, '\0');
  for (;;) {
    auto n = reader.read(chunk.data(), chunk.size());
    if (n.failed()) return n.err();
    if (*n == 0) return out;
    if (out.size() + *n > maxSize) return error("zlib: content too large");
    out.append(chunk.data(), *n);
  }
}

}  // namespace orel
