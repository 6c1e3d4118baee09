#include "processing/run/OrderedAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace karvolin {
namespace {

using Pool = OrderedAhead<std::int64_t>;

std::int64_t SizeOne(const std::int64_t& /*result*/) {
  return 1;
}

// The consumer waits idle (Take) or produces items itself while it waits (TakeProducing).
struct Taking {
  const char* name;
  Pool::Done (Pool::*take)(std::int32_t);
};
const Taking Takings[] = {{"Take", &Pool::Take}, {"TakeProducing", &Pool::TakeProducing}};

// Zero jobs starts no thread, as when none can be had: the consumer produces every item.
TEST(OrderedAhead, ResultsComeBackInOrderWithTheirFailures) {
  for (const Taking& taking : Takings) {
    for (const int jobs : {0, 1, 2, 3, 8}) {
      for (const std::int32_t count : {0, 1, 5, 40}) {
        SCOPED_TRACE(testing::Message()
                     << taking.name << ", " << jobs << " jobs, " << count << " items");
        Pool pool(
            jobs, count, {4, 100},
            [](std::int32_t i, std::int64_t& result) {
              if (i % 7 == 3) throw std::runtime_error("item " + std::to_string(i));
              result = std::int64_t{i} * i;
            },
            SizeOne);
        for (std::int32_t i = 0; i < count; ++i) {
          Pool::Done done = (pool.*taking.take)(i);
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
}

// Results larger than the window's bytes: no worker starts an item more than Jobs past the one
// being taken, however slow the consumer. After each Take the workers are let run until they
// stop, so a pool that ignored the limit would show it on every machine. A consumer that produces
// while it waits keeps to the same limit.
TEST(OrderedAhead, LargeResultsAreHeldForAtMostJobsItemsAhead) {
  constexpr std::int32_t Count = 30;
  for (const Taking& taking : Takings) {
    for (const int jobs : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << taking.name << ", " << jobs << " jobs");
      std::atomic<std::int32_t> started{-1};
      Pool pool(
          jobs, Count, {64, 100},
          [&](std::int32_t i, std::int64_t& result) {
            std::int32_t seen = started.load();
            while (i > seen && !started.compare_exchange_weak(seen, i)) {
            }
            result = i;
          },
          [](const std::int64_t&) { return std::int64_t{1000}; });
      for (std::int32_t i = 0; i < Count; ++i) {
        EXPECT_EQ((pool.*taking.take)(i).result, i);
        pool.WaitUntilIdle(0);
        EXPECT_EQ(started.load(), std::min(i + jobs, Count - 1)) << "after taking item " << i;
      }
    }
  }
}

// One worker, and item 0 is not done until item 1 is: whichever thread starts item 0, the other
// must produce item 1, so a consumer that only waited would never get item 0.
TEST(OrderedAhead, TheConsumerProducesItemsWhileItWaits) {
  constexpr std::int32_t Count = 6;
  std::latch secondDone(1);
  std::thread::id producedBy[Count];
  Pool pool(
      1, Count, {Count, 1 << 20},
      [&](std::int32_t i, std::int64_t& result) {
        producedBy[i] = std::this_thread::get_id();
        if (i == 0) secondDone.wait();
        result = i;
        if (i == 1) secondDone.count_down();
      },
      SizeOne);
  for (std::int32_t i = 0; i < Count; ++i) EXPECT_EQ(pool.TakeProducing(i).result, i);
  const std::thread::id consumer = std::this_thread::get_id();
  EXPECT_NE(producedBy[0], producedBy[1]);
  EXPECT_TRUE(producedBy[0] == consumer || producedBy[1] == consumer);
}

// Small results: while the consumer waits for one item, the other workers go on up to the
// window's items and no further.
TEST(OrderedAhead, SmallResultsRunAheadUpToTheWindow) {
  std::atomic<std::int32_t> furthest{0};
  std::latch built(1);
  std::optional<Pool> pool;
  pool.emplace(
      2, 40, Pool::Window{10, 1 << 20},
      [&](std::int32_t i, std::int64_t& result) {
        result = i;
        if (i != 0) {
          std::int32_t seen = furthest.load();
          while (i > seen && !furthest.compare_exchange_weak(seen, i)) {
          }
          return;
        }
        // Item 0 is not done until the other worker has gone as far as the window lets it.
        built.wait();
        pool->WaitUntilIdle(1);
        EXPECT_EQ(furthest.load(), 10);
      },
      SizeOne);
  built.count_down();
  for (std::int32_t i = 0; i < 40; ++i) EXPECT_EQ(pool->Take(i).result, i);
}

}  // namespace
}  // namespace karvolin
