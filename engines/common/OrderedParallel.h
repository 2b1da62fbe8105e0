// OrderedParallel: work items computed on all cores, their results used in order.
//
// runInOrder(count, produce, consume) calls produce(i) for every i in [0, count) on a
// few threads and consume(i, result) on the calling thread for i = 0, 1, 2, ... in
// order, so output written by consume is the same bytes whatever the number of
// threads. Producers run at most a bounded number of items ahead of the consumer,
// which bounds the memory the results hold. An exception thrown by produce(i) is
// thrown again on the calling thread when item i's turn comes (the items before it
// are consumed first); one thrown by consume stops the producers and passes on.
//
// The number of threads is the machine's cores, or the value of the environment
// variable VIGITRAX_ENGINE_THREADS when it is a positive number (1 runs everything on
// the calling thread), so that tests can compare the two.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace OrderedParallel {

// The threads a run uses (at least 1).
[[nodiscard]] inline unsigned threadCount()
{
    if (const char* forced = std::getenv("VIGITRAX_ENGINE_THREADS")) {
        const long value = std::strtol(forced, nullptr, 10);
        if (value > 0)
            return unsigned(std::min(value, 256L));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

template <typename Produce, typename Consume>
void runInOrder(std::size_t count, Produce produce, Consume consume)
{
    using Result = decltype(produce(std::size_t(0)));
    const unsigned threads
        = unsigned(std::min<std::size_t>(threadCount(), std::max<std::size_t>(count, 1)));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Result result = produce(i);
            consume(i, result);
        }
        return;
    }

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };
    const std::size_t window = std::size_t(threads) * 4; // items a producer may run ahead
    // (not "slots": Qt defines that word as a macro)
    std::vector<Slot> results(window);
    std::mutex mutex;
    // Two signals, so that a finished item wakes only the consumer, and only when it is the
    // one it waits for, and a consumed item wakes one producer, for the one item it lets in.
    std::condition_variable ready; // the item the consumer waits for is done
    std::condition_variable room;  // the window has room for one more item
    std::size_t next = 0;          // next item to produce
    std::size_t consumed = 0;      // items consumed so far
    bool stop = false;

    const auto worker = [&] {
        for (;;) {
            std::size_t item;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
                if (stop || next >= count)
                    return;
                item = next++;
            }
            Slot done;
            try {
                done.result.emplace(produce(item));
            } catch (...) {
                done.failure = std::current_exception();
            }
            done.done = true;
            bool awaited;
            {
                std::lock_guard lock(mutex);
                results[item % window] = std::move(done);
                awaited = item == consumed;
            }
            if (awaited)
                ready.notify_one();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    const auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        room.notify_all();
        for (std::thread& thread : pool)
            thread.join();
    };

    try {
        for (std::size_t i = 0; i < count; ++i) {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return results[i % window].done; });
                slot = std::move(results[i % window]);
                results[i % window] = Slot {};
            }
            if (slot.failure)
                std::rethrow_exception(slot.failure);
            consume(i, *slot.result);
            {
                std::lock_guard lock(mutex);
                consumed = i + 1;
            }
            room.notify_one();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace OrderedParallel
