/*
 * Checks small types and functions shared by other code: number parsers that return a value and an
 * error kind, text quoting, two queues, and error with result. The bounded queue answers at once
 * when full or empty, while a chan hands a value from a waiting sender to a receiver. Closing a
 * chan makes both sides return without a value passing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/queue.h"

namespace orel {
namespace {

TEST(Numbers, IntegersTellSyntaxFromRange) {
  EXPECT_EQ(parseInt("-42").value, -42);
  EXPECT_EQ(parseInt("+7").value, 7);
  // The lowest 64-bit value has a magnitude one above the highest, so reading the digits as a
  // positive number and negating it afterwards would overflow.
  EXPECT_EQ(parseInt("-9223372036854775808").value, INT64_MIN);
  EXPECT_EQ(parseInt("9223372036854775808").err, numError::range);
  EXPECT_EQ(parseInt("200", 1, 127).err, numError::range);
  // The whole text must be a number: blanks are not trimmed and trailing characters are not
  // ignored.
  for (const char* bad : {"", "-", "1 ", " 1", "1.0", "0x10", "12a"}) EXPECT_EQ(parseInt(bad).err, numError::syntax) << bad;
}

TEST(Numbers, HexAndFloat) {
  EXPECT_EQ(parseHex("fff", 32).value, 0xfffu);
  EXPECT_EQ(parseHex("F0F0F0FF", 32).value, 0xf0f0f0ffu);
  // Nine digits starting with 1 need 33 bits, one more than allowed.
  EXPECT_EQ(parseHex("1f0f0f0ff", 32).err, numError::range);
  EXPECT_EQ(parseHex("", 32).err, numError::syntax);
  EXPECT_EQ(parseHex("-1", 32).err, numError::syntax);
  EXPECT_DOUBLE_EQ(parseFloat("3.86").value, 3.86);
  EXPECT_DOUBLE_EQ(parseFloat("-1e2").value, -100);
  EXPECT_DOUBLE_EQ(parseFloat(".5").value, 0.5);
  EXPECT_TRUE(std::isinf(parseFloat("-Inf").value));
  EXPECT_TRUE(std::isnan(parseFloat("nan").value));
  // Too large for a double, whose limit is near 1.8e308. Overflow is an error, though an infinity
  // spelled out is a value.
  EXPECT_EQ(parseFloat("1e999").err, numError::range);
  for (const char* bad : {"", ".", "1.2.3", "abc", "1e", "--1"}) EXPECT_EQ(parseFloat(bad).err, numError::syntax) << bad;
}

TEST(Format, QuoteAndLists) {
  EXPECT_EQ(quote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
  EXPECT_EQ(quote("é"), "\"é\"");
  // Without quotes the trailing blank shows only as a gap before the bracket; quoteList makes such
  // bounds visible.
  EXPECT_EQ(formatList({"WindowWidth", "1280 "}), "[WindowWidth 1280 ]");
  EXPECT_EQ(quoteList({"a", "b c"}), "[\"a\" \"b c\"]");
  EXPECT_EQ(formatFloat2(1.0 / 0.0), "+Inf");
  EXPECT_EQ(formatFloat2(0.01), "0.01");
}

TEST(Queues, BoundedQueueDropsWhenFull) {
  boundedQueue<int> q(2);
  EXPECT_TRUE(q.tryPush(1));
  EXPECT_TRUE(q.tryPush(2));
  // A full queue refuses the new value and keeps the old ones, so the pops give 1, 2 and then
  // nothing.
  EXPECT_FALSE(q.tryPush(3));
  EXPECT_EQ(q.tryPop(), 1);
  EXPECT_EQ(q.tryPop(), 2);
  EXPECT_EQ(q.tryPop(), std::nullopt);
}

TEST(Queues, ChanSendWaitsForTheReceiver) {
  chan<int> c;
  // Counts the sends that have returned. After value i is received at most i + 1 can have, so
  // after the first it is 0 or 1; a buffering channel would let the sender run ahead.
  std::atomic<int> sent{0};
  std::thread sender([&] {
    for (int i = 0; i < 100; i++) {
      ASSERT_TRUE(c.send(i));
      sent++;
    }
  });
  for (int i = 0; i < 100; i++) {
    auto v = c.receive();
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, i);
    // A send returns only after its value was taken.
    EXPECT_LE(sent.load(), i + 1);
  }
  sender.join();
  c.close();
  EXPECT_FALSE(c.receive());
  EXPECT_FALSE(c.send(1));
}

TEST(Queues, ChanReceiveUntilTakesAValueOrEndsAtItsDeadline) {
  chan<int> c;
  auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(5); };
  EXPECT_FALSE(c.receiveUntil(soon()));
  // An empty result can mean a deadline or a close, and closed() tells them apart.
  EXPECT_FALSE(c.closed());
  // A sender that is waiting is taken however far the deadline is.
  std::thread sender([&] { EXPECT_TRUE(c.send(7)); });
  EXPECT_EQ(c.receiveUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)), 7);
  sender.join();
  c.close();
  // A closed channel must end the wait at once, or the test would sit here for an hour.
  EXPECT_FALSE(c.receiveUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  EXPECT_TRUE(c.closed());
}

TEST(Errors, NamedTestsReadTheSameWayForErrorsAndResults) {
  // An error without text stands for success, so a function can return error() when nothing went
  // wrong.
  EXPECT_TRUE(error().ok());
  EXPECT_FALSE(error().failed());
  EXPECT_TRUE(error("bad").failed());
  EXPECT_FALSE(error("bad").ok());

  // Both results are const, so the queries must be callable on const objects.
  const result<std::string> good(std::string("value"));
  EXPECT_TRUE(good.ok());
  EXPECT_FALSE(good.failed());
  const result<std::string> bad(error("bad"));
  EXPECT_TRUE(bad.failed());
  EXPECT_EQ(bad.err().text, "bad");
}

}  // namespace
}  // namespace orel
