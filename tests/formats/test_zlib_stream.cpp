// zlib streams of large buffers, compressed in blocks on several threads, read back
// whole by our reader and by zlib's own one-shot decompressor.

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "formats/zlib_stream.h"

// While set, allocations of 1 MiB or more fail, as a block's output is.
static std::atomic<bool> refuseLargeAllocations{false};

void* operator new(size_t n) {
  if (refuseLargeAllocations && n >= (size_t(1) << 20)) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined, or GCC takes the free() for a mismatch with new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace orel {
namespace {

TEST(ZlibStream, ALargeBufferCompressedInBlocksReadsBackWhole) {
  // Text that compresses as a song does, with matches across the 1 MiB blocks.
  std::mt19937 rng(7);
  std::string data;
  while (data.size() < (size_t(9) << 20) + 12345)
    data += "{\"Tick\":" + std::to_string(rng() % 100000) + ",\"Type\":1,\"FloatData\":" + std::to_string(rng() % 128) + "}";
  std::string z = "prefix";
  ASSERT_TRUE(zlibCompress(data, z).ok());
  ASSERT_EQ(z.substr(0, 6), "prefix");
  std::string_view stream = std::string_view(z).substr(6);

  size_t pos = 0;
  zlibReader r([&](char* buf, size_t n) -> result<size_t> {
    size_t k = std::min(n, stream.size() - pos);
    std::copy_n(stream.data() + pos, k, buf);
    pos += k;
    return k;
  });
  std::string back, piece(1 << 16, '\0');
  for (;;) {
    auto n = r.read(piece.data(), piece.size());
    ASSERT_TRUE(n.ok()) << n.err().text;
    if (*n == 0) break;
    back.append(piece.data(), *n);
  }
  EXPECT_TRUE(back == data);

  std::string again(data.size(), '\0');
  uLongf len = again.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(again.data()), &len, reinterpret_cast<const Bytef*>(stream.data()),
                       stream.size()),
            Z_OK);
  EXPECT_EQ(len, data.size());
  EXPECT_TRUE(again == data);
}

// Out of memory on the helper threads reaches the caller as it does from a single pass
// (the save says so), not std::terminate, and the sink is left as it was.
TEST(ZlibStream, OutOfMemoryInTheBlocksIsThrownToTheCaller) {
  std::string data(size_t(6) << 20, 'a'), sink = "prefix";
  refuseLargeAllocations = true;
  EXPECT_THROW(zlibCompress(data, sink), std::bad_alloc);
  refuseLargeAllocations = false;
  EXPECT_EQ(sink, "prefix");
}

}  // namespace
}  // namespace orel
