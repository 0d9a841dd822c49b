// The queue between the reading thread and the row loop: it keeps order,
// holds no more than its capacity, and Close ends the waits of both sides.
#include "app/BoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(BoundedQueue, KeepsOrderAndHoldsNoMoreThanItsCapacity) {
  TBoundedQueue<int> queue(2);
  std::atomic<int> pushed{0};
  std::thread producer([&] {
    for (int i = 1; i <= 50; ++i) {
      ASSERT_TRUE(queue.Push(i));
      pushed = i;
    }
  });
  // Nobody takes: the producer stops at the capacity.
  for (auto end = std::chrono::steady_clock::now() + 10s; pushed.load() < 2 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pushed.load(), 2);
  std::vector<int> got;
  for (int i = 1; i <= 50; ++i) {
    std::optional<int> item = queue.Pop();
    ASSERT_TRUE(item.has_value());
    got.push_back(*item);
    EXPECT_LE(pushed.load() - i, 2) << "more items queued than the capacity";
  }
  producer.join();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i], i + 1);
  EXPECT_FALSE(queue.PopFor(1ms).has_value());
  EXPECT_FALSE(queue.Closed());
}

TEST(BoundedQueue, CloseWakesAWaitingPopAndAWaitingPush) {
  struct Case {
    const char* name;
    int queued;  // items in the queue of capacity 1 before the waiter starts
  } cases[] = {{"pop waits on an empty queue", 0}, {"push waits on a full queue", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBoundedQueue<int> queue(1);
    for (int i = 0; i < c.queued; ++i) ASSERT_TRUE(queue.Push(i));
    std::atomic<bool> woke{false};
    bool result = true;
    std::thread waiter([&] {
      result = c.queued == 0 ? queue.Pop().has_value() : queue.Push(7);
      woke = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke.load());
    queue.Close();
    waiter.join();
    EXPECT_FALSE(result);
    // Closed for good: nothing goes in or comes out.
    EXPECT_FALSE(queue.Push(8));
    EXPECT_FALSE(queue.Pop().has_value());
    EXPECT_TRUE(queue.Closed());
  }
}

}  // namespace
}  // namespace corvane
