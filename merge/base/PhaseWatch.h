#pragma once

#include <atomic>
#include <cstddef>
#include <stop_token>
#include <utility>

// What a loop of long work on a worker thread (a phase of duplicate removal,
// reading a file, writing the output) shares with the thread that waits for it
// (RunControl's side): the stop request, asked often enough that a stop ends
// the loop within milliseconds, and how many items are done, in the loop's
// own units (lines, bytes, characters), which the waiting thread reads to
// report progress. A loop that sees the stop ends early with a partial
// result, which its caller then drops.
class PhaseWatch {
public:
    PhaseWatch() = default;
    explicit PhaseWatch(std::stop_token stop)
        : m_stop(std::move(stop))
    {
    }

    // Items between two looks at the stop request: far under a millisecond
    // of work, far over the cost of the look.
    static constexpr std::size_t kStride = 4096;

    // Called with a loop's index for each item: every kStride items counts
    // them done and says whether to end here.
    bool stopAt(std::size_t index)
    {
        if (index % kStride != 0 || index == 0)
            return false;
        m_done.fetch_add(kStride, std::memory_order_relaxed);
        return m_stop.stop_requested();
    }
    // Counts items done in one step (a piece of a sort, of a file); says
    // whether to end.
    bool advance(std::size_t items)
    {
        m_done.fetch_add(items, std::memory_order_relaxed);
        return m_stop.stop_requested();
    }
    bool stopRequested() const { return m_stop.stop_requested(); }

    std::size_t done() const { return m_done.load(std::memory_order_relaxed); }
    void restart() { m_done.store(0, std::memory_order_relaxed); }

private:
    std::stop_token m_stop;
    std::atomic<std::size_t> m_done = 0;
};
