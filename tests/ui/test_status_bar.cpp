#include <gtest/gtest.h>

#include "platform/status.h"
#include "ui/status_bar.h"

namespace orel {
namespace {

using namespace std::chrono_literals;

void drainQueue() {
  while (statusQueue().tryPop()) {
  }
}

TEST(StatusBar, MessagesShowOneAtATimeFromTheNextFrame) {
  drainQueue();
  statusBar b = newStatusBar({}, 3);
  for (int i = 0; i < 12; i++) statusf("message %d", i);  // the queue keeps ten
  auto t0 = statusBar::clock::now();
  std::atomic<bool> redraw{false};

  EXPECT_EQ(b.currentMessage(t0), "");  // taken in this frame, shown from the next
  b.pollExpiry(t0, redraw);
  EXPECT_TRUE(redraw);  // which is asked for
  redraw = false;
  EXPECT_EQ(b.currentMessage(t0 + 1ms), "message 0");
  EXPECT_EQ(b.currentMessage(t0 + 2999ms), "message 0");
  b.pollExpiry(t0 + 2999ms, redraw);
  EXPECT_FALSE(redraw);
  b.pollExpiry(t0 + 3s, redraw);
  EXPECT_TRUE(redraw);  // the frame in which it disappears is asked for
  EXPECT_EQ(b.currentMessage(t0 + 3s), "");
  for (int i = 1; i < 10; i++) {
    auto t = t0 + i * 3s + 1ms;
    EXPECT_EQ(b.currentMessage(t), "message " + std::to_string(i)) << i;
    b.currentMessage(t + 3s);  // expire it, taking the next
  }
  EXPECT_EQ(b.currentMessage(t0 + 100s), "");
  EXPECT_FALSE(statusQueue().tryPop());
}

TEST(StatusBar, TakingOrFindingAMessageAsksForAFrame) {
  drainQueue();
  statusBar b = newStatusBar({}, 3);
  auto t0 = statusBar::clock::now();
  std::atomic<bool> redraw{false};
  b.pollExpiry(t0, redraw);
  EXPECT_FALSE(redraw);  // nothing to show: an idle loop draws nothing
  postStatus("posted while idle");
  b.pollExpiry(t0, redraw);
  EXPECT_TRUE(redraw);  // a frame to take it
  redraw = false;
  EXPECT_EQ(b.currentMessage(t0), "");
  EXPECT_FALSE(redraw);
  b.pollExpiry(t0, redraw);
  EXPECT_TRUE(redraw);  // and one to show it
  redraw = false;
  EXPECT_EQ(b.currentMessage(t0 + 1ms), "posted while idle");
  postStatus("next");
  b.pollExpiry(t0 + 1ms, redraw);
  EXPECT_FALSE(redraw);  // waits while the first one shows
  drainQueue();
}

TEST(StatusBar, ZeroDurationShowsNothingButTakesMessages) {
  drainQueue();
  statusBar b = newStatusBar({}, 0);
  postStatus("a");
  postStatus("b");
  auto t = statusBar::clock::now();
  EXPECT_EQ(b.currentMessage(t), "");
  EXPECT_EQ(b.currentMessage(t), "");
  EXPECT_FALSE(statusQueue().tryPop());
  statusBar huge = newStatusBar({}, INT64_MAX);  // clamped instead of overflowing
  EXPECT_GT(huge.msgDuration, std::chrono::hours(24 * 365));
}

}  // namespace
}  // namespace orel
