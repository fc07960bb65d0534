#pragma once

#include <QtGlobal>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

// Which part of a long run is going, for a progress bar or a status line.
enum class RunPhase { Reading, RemovingDuplicates, SpillingRuns, MergingRuns, Writing };

// What long work is handed so that the window stays alive while it runs and
// the user can stop it: the work calls checkpoint() at known points (before
// each file, between write chunks, between the phases of duplicate removal)
// and, when it says stop, ends there with the outcome Stopped, leaving the
// old output as it was. Never an exception thrown from a callback.
struct RunControl {
    // Lets waiting window events run; empty where nothing needs it (the CLI,
    // tests). Only ever called on the thread that started the work.
    std::function<void()> pump;
    // Asked at every checkpoint; a default token is never stopped.
    std::stop_token stop;
    // Told where the work stands: the phase, and how far in it (done of
    // total, in the phase's own units; total 0 when unknown). Like pump,
    // only called on the thread that started the work.
    std::function<void(RunPhase phase, qint64 done, qint64 total)> report = {};
    // The thread that made the control (a copy keeps it): the only one that
    // pumps and reports. Work that whilePumping runs elsewhere may use the
    // same control: there it only asks for a stop, and runs nested work in
    // place.
    std::thread::id owner = std::this_thread::get_id();

    // Pumps, then says whether the work is to stop here.
    bool checkpoint() const
    {
        if (pumpsHere())
            pump();
        return stop.stop_requested();
    }

    void progress(RunPhase phase, qint64 done, qint64 total) const
    {
        if (report && std::this_thread::get_id() == owner)
            report(phase, done, total);
    }

    bool pumpsHere() const { return pump && std::this_thread::get_id() == owner; }

    // Runs work to its end and returns what it returns, rethrowing what it
    // throws. With a pump, the work runs on a thread of its own while this
    // thread pumps every few milliseconds, so that a long step (sorting
    // millions of keys, decoding a big file) never freezes the window; the
    // work itself should watch stop where it can end early. Without a pump it
    // simply runs here.
    template<typename Work> auto whilePumping(Work &&work) const -> std::invoke_result_t<Work &>
    {
        return whilePumping(std::forward<Work>(work), [] {});
    }
    // The same, calling tick on this thread after each pump: the work keeps
    // counters (atomics) of how far it has come, and tick reports them, since
    // only this thread may call report.
    template<typename Work, typename Tick>
    auto whilePumping(Work &&work, Tick &&tick) const -> std::invoke_result_t<Work &>
    {
        if (!pumpsHere())
            return work();
        std::packaged_task<std::invoke_result_t<Work &>()> task(std::ref(work));
        auto result = task.get_future();
        std::thread worker(std::move(task));
        while (result.wait_for(kPumpInterval) != std::future_status::ready) {
            pump();
            tick();
        }
        worker.join();
        return result.get();
    }

    // How often whilePumping lets the window work: well under a frame
    // skipped twice, well above the cost of a pump.
    static constexpr std::chrono::milliseconds kPumpInterval{15};
};

// How a run or a phase of it ended.
enum class RunOutcome { Done, Failed, Stopped };
