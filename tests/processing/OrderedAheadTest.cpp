#include "processing/OrderedAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace karvolin {
namespace {

using Pool = OrderedAhead<std::int64_t>;

std::int64_t SizeOne(const std::int64_t& /*result*/) {
  return 1;
}

TEST(OrderedAhead, ResultsComeBackInOrderWithTheirFailures) {
  for (const int jobs : {1, 2, 3, 8}) {
    for (const std::int32_t count : {0, 1, 5, 40}) {
      SCOPED_TRACE(testing::Message() << jobs << " jobs, " << count << " items");
      Pool pool(
          jobs, count, {4, 100},
          [](std::int32_t i, std::int64_t& result) {
            if (i % 7 == 3) throw std::runtime_error("item " + std::to_string(i));
            result = std::int64_t{i} * i;
          },
          SizeOne);
      for (std::int32_t i = 0; i < count; ++i) {
        Pool::Done done = pool.Take(i);
        if (i % 7 == 3) {
          ASSERT_TRUE(done.failure);
          try {
            std::rethrow_exception(done.failure);
          } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "item " + std::to_string(i));
          }
        } else {
          EXPECT_FALSE(done.failure);
          EXPECT_EQ(done.result, std::int64_t{i} * i);
        }
      }
    }
  }
}

// Results larger than the window's bytes: no worker starts an item more than Jobs past the one
// being taken, however slow the consumer.
TEST(OrderedAhead, LargeResultsAreHeldForAtMostJobsItemsAhead) {
  for (const int jobs : {1, 2, 4}) {
    SCOPED_TRACE(jobs);
    std::atomic<std::int32_t> turn{0};
    std::atomic<std::int32_t> furthest{0};
    {
      Pool pool(
          jobs, 30, {64, 100},
          [&](std::int32_t i, std::int64_t& result) {
            const std::int32_t lead = i - turn.load();
            std::int32_t seen = furthest.load();
            while (lead > seen && !furthest.compare_exchange_weak(seen, lead)) {
            }
            result = i;
          },
          [](const std::int64_t&) { return std::int64_t{1000}; });
      for (std::int32_t i = 0; i < 30; ++i) {
        turn.store(i);
        EXPECT_EQ(pool.Take(i).result, i);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_LE(furthest.load(), jobs);
  }
}

// Small results: while the consumer waits for one item, the other workers go on up to the
// window's items and no further.
TEST(OrderedAhead, SmallResultsRunAheadUpToTheWindow) {
  std::mutex mutex;
  std::condition_variable changed;
  std::int32_t producedOthers = 0;
  std::int32_t furthest = 0;
  bool reached = false;
  Pool pool(
      2, 40, {10, 1 << 20},
      [&](std::int32_t i, std::int64_t& result) {
        std::unique_lock<std::mutex> lock(mutex);
        result = i;
        if (i != 0) {
          ++producedOthers;
          furthest = std::max(furthest, i);
          changed.notify_all();
          return;
        }
        // Item 0 is not done until the other worker has run ahead as far as the window lets it.
        reached =
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return producedOthers >= 10; });
        // Give a worker that ignores the window the time to go further.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
        EXPECT_EQ(furthest, 10);
      },
      SizeOne);
  for (std::int32_t i = 0; i < 40; ++i) EXPECT_EQ(pool.Take(i).result, i);
  EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace karvolin
