/*
 * Makes the sort key of every line in parallel: the lines are cut into equal slices, one per
 * worker, and each worker appends its slice's keys to its own arena while writing their offsets
 * into one shared index. The calling thread makes slice 0 itself, then joins the others and
 * rethrows the first failure in slice order.
 */
#include "merge/dedup/SortKeys.h"

#include "merge/base/PhaseWatch.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/LineSource.h"

#include <algorithm>
#include <exception>
#include <thread>

SortKeys::SortKeys(const LineSource &source, const Collation &collation, PhaseWatch *watch)
    : m_count(source.count())
{
    const std::size_t count = m_count;
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    // For 100000 lines on 8 cores: 100000 / 16384 = 6, clamped to 1..8, gives 6 workers and slices
    // of 16667 lines.
    const std::size_t workers =
        std::clamp<std::size_t>(count / kLinesPerWorker, 1, std::min<std::size_t>(cores, 16));
    m_sliceSize = std::max<std::size_t>(1, (count + workers - 1) / workers);
    m_arenas = std::vector<KeyArena>(workers);
    // Each slice has one entry more than its lines, for its end, so line i of slice w sits at i +
    // w and no two slices share an entry.
    m_starts.assign(count + workers, 0);
    std::vector<std::exception_ptr> failures(workers);
    const auto work = [&](std::size_t worker) {
        try {
            const Collation own(collation);
            KeyArena &arena = m_arenas[worker];
            const std::size_t begin = std::min(count, worker * m_sliceSize);
            const std::size_t end = std::min(count, begin + m_sliceSize);
            for (std::size_t i = begin; i < end; ++i) {
                m_starts[i + worker] = arena.size();
                if (watch && watch->stopAt(i - begin)) {
                    // The keys left are all empty: the caller drops them.
                    for (; i < end; ++i)
                        m_starts[i + worker] = arena.size();
                    break;
                }
                arena.append(own, source.at(i));
            }
            m_starts[end + worker] = arena.size();
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t worker = 1; worker < workers; ++worker) {
        try {
            threads.emplace_back(work, worker);
        } catch (...) {
            // No thread to be had: this slice is made here instead.
            work(worker);
        }
    }
    work(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
