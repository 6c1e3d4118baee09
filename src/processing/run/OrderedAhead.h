#pragma once
// Items produced ahead on worker threads and taken back one after the other, in order.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace karvolin {

// Runs Produce(I, result) for the items 0 .. Count-1 on Jobs worker threads, ahead of one
// consumer that takes the results back in order with Take. A worker starts item K while K is at
// most Jobs past the item being taken; further, up to Window.items past it, only while the
// results waiting total less than Window.bytes (as SizeOf counts them). So the workers keep
// busy while the consumer stops for a moment, and only about Jobs + 1 large results are held at
// a time. When no thread can be started (a process limit), Take produces each item itself.
// TakeProducing has the consumer produce items as well while it waits, within the same bounds.
// The room for the items waiting is made up front, so a worker never allocates outside Produce:
// an allocation failure there is that item's failure, never the end of the program.
template <typename Result>
class OrderedAhead {
 public:
  struct Done {
    Result result;
    std::exception_ptr failure;  // what Produce threw, if it did
  };
  struct Window {
    std::int32_t items = 0;
    std::int64_t bytes = 0;
  };
  using Produce = std::function<void(std::int32_t, Result&)>;
  using SizeOf = std::function<std::int64_t(const Result&)>;

  OrderedAhead(int jobs, std::int32_t count, Window window, Produce produce, SizeOf sizeOf)
      : jobs_(jobs),
        count_(count),
        window_(window),
        produce_(std::move(produce)),
        sizeOf_(std::move(sizeOf)),
        // Items waiting lie between the one being taken and the furthest a worker may start.
        slots_(static_cast<std::size_t>(std::max<std::int64_t>(jobs, window.items)) + 1) {
    const int threads = static_cast<int>(std::min<std::int64_t>(jobs, count));
    workers_.reserve(static_cast<std::size_t>(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // The threads there are do the work; with none, Take does.
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }
  ~OrderedAhead() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  OrderedAhead(const OrderedAhead&) = delete;
  OrderedAhead& operator=(const OrderedAhead&) = delete;

  // Waits until item I is produced and hands it over; items are taken in order, each once.
  Done Take(std::int32_t i) { return TakeWhile(i, Waiting::Idle); }

  // Take, with the consumer as one more worker while it waits: it produces item I itself when no
  // worker has started it, and otherwise the next item a worker could start now, so Jobs workers
  // and the consumer keep Jobs + 1 processors busy, under the same window.
  Done TakeProducing(std::int32_t i) { return TakeWhile(i, Waiting::Producing); }

  // Blocks until every worker but Busy waits for an item it may not start yet, or has ended.
  // Tests use it to see how far the workers run ahead of a consumer that stops, without a clock.
  void WaitUntilIdle(int busy) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A worker counted idle may have been woken for an item it may now start: not idle yet.
    idleChanged_.wait(lock, [&] {
      return idle_ + busy >= static_cast<std::int64_t>(workers_.size()) &&
             (stopping_ || next_ >= count_ || !MayStartNext());
    });
  }

 private:
  struct Held {
    Done done;
    std::int64_t size = 0;
  };
  enum class Waiting { Idle, Producing };

  Done TakeWhile(std::int32_t i, Waiting waiting) {
    if (workers_.empty()) return ProduceOne(i);
    std::unique_lock<std::mutex> lock(mutex_);
    turn_ = i;
    changed_.notify_all();
    std::optional<Held>& slot = SlotOf(i);
    while (!slot.has_value()) {
      if (waiting == Waiting::Producing && next_ < count_ && MayStartNext()) {
        if (next_ == i) {
          // Nobody has started the item wanted: it goes straight to the consumer, no slot.
          ++next_;
          lock.unlock();
          return ProduceOne(i);
        }
        ProduceNext(lock);
      } else {
        changed_.wait(lock);
      }
    }
    Done taken = std::move(slot->done);
    heldBytes_ -= slot->size;
    slot.reset();
    lock.unlock();
    changed_.notify_all();
    return taken;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      while (!stopping_ && next_ < count_ && !MayStartNext()) {
        ++idle_;
        idleChanged_.notify_all();
        changed_.wait(lock);
        --idle_;
      }
      if (stopping_ || next_ >= count_) {
        ++idle_;
        idleChanged_.notify_all();
        return;
      }
      ProduceNext(lock);
    }
  }

  // Starts the next item and leaves it in its slot; the lock is held on entry and on return.
  void ProduceNext(std::unique_lock<std::mutex>& lock) {
    const std::int32_t i = next_++;
    lock.unlock();
    Held held{ProduceOne(i), 0};
    if (!held.done.failure) held.size = sizeOf_(held.done.result);
    lock.lock();
    heldBytes_ += held.size;
    SlotOf(i).emplace(std::move(held));
    changed_.notify_all();
  }

  Done ProduceOne(std::int32_t i) {
    Done done;
    try {
      produce_(i, done.result);
    } catch (...) {
      done.failure = std::current_exception();
    }
    return done;
  }

  std::optional<Held>& SlotOf(std::int32_t i) {
    return slots_[static_cast<std::size_t>(i) % slots_.size()];
  }

  bool MayStartNext() const {
    if (next_ <= turn_ + jobs_) return true;
    return next_ <= turn_ + window_.items && heldBytes_ < window_.bytes;
  }

  const int jobs_;
  const std::int32_t count_;
  const Window window_;
  Produce produce_;
  SizeOf sizeOf_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Workers that wait for an item they may not start yet, or have ended (for WaitUntilIdle).
  std::condition_variable idleChanged_;
  std::int64_t idle_ = 0;
  std::int32_t next_ = 0;
  std::int32_t turn_ = 0;
  std::int64_t heldBytes_ = 0;  // of the results waiting in Slots
  bool stopping_ = false;
  // Item I waits in slot I modulo their count until it is taken.
  std::vector<std::optional<Held>> slots_;
  std::vector<std::thread> workers_;
};

}  // namespace karvolin
