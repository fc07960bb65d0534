/*
 * Tests RunControl::whilePumping. Given a pump callback, it runs the work on another thread while
 * this thread keeps calling the pump, then hands back the work's result or exception; without a
 * pump it runs the work in place. The last test has the work reach back into the same control. A
 * progress call raised there never reaches report, a nested whilePumping still runs off the
 * calling thread, and checkpoint sees a stop requested through the shared stop token.
 */
#include "merge/base/RunControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(PumpedWorkTest, workRunsElsewhereWhileThisThreadPumpsAndItsResultComesBack)
{
    const std::thread::id here = std::this_thread::get_id();
    // Atomic because the pump writes it on this thread while the work polls it on the other.
    std::atomic<bool> pumped = false;
    std::thread::id pumpedOn, workedOn;
    RunControl control;
    control.pump = [&] {
        pumpedOn = std::this_thread::get_id();
        pumped = true;
    };
    // The work waits for a pump, so it ends only if the pump ran meanwhile.
    const int result = control.whilePumping([&] {
        workedOn = std::this_thread::get_id();
        while (!pumped)
            std::this_thread::yield();
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(pumpedOn, here);
    EXPECT_NE(workedOn, here);
}

TEST(PumpedWorkTest, whatTheWorkThrowsReachesTheCallerWithOrWithoutPump)
{
    RunControl withPump;
    withPump.pump = [] {};
    // Copies a default control, whose pump is unset, and one with a pump, so the exception is
    // checked on both paths.
    for (const RunControl &control : {RunControl{}, withPump}) {
        EXPECT_THROW(control.whilePumping([]() -> int { throw std::runtime_error("x"); }),
                     std::runtime_error);
    }
}

TEST(PumpedWorkTest, withoutPumpTheWorkRunsOnThisThread)
{
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id workedOn;
    RunControl{}.whilePumping([&] { workedOn = std::this_thread::get_id(); });
    EXPECT_EQ(workedOn, here);
}

} // namespace

namespace {

TEST(PumpedWorkTest, theWorkMayUseTheSameControlWhichOnlyAsksForAStopThere)
{
    const std::thread::id here = std::this_thread::get_id();
    std::vector<std::thread::id> pumpedOn, reportedOn, nestedOn;
    std::stop_source stop;
    RunControl control;
    control.stop = stop.get_token();
    control.pump = [&] { pumpedOn.push_back(std::this_thread::get_id()); };
    control.report = [&](RunPhase, qint64, qint64) {
        reportedOn.push_back(std::this_thread::get_id());
    };
    const bool stopped = control.whilePumping([&] {
        control.progress(RunPhase::Reading, 1, 2);
        control.whilePumping([&] { nestedOn.push_back(std::this_thread::get_id()); });
        stop.request_stop();
        return control.checkpoint();
    });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(reportedOn.empty());
    // The pump may run any number of times, even none; each run must be on the calling thread.
    for (const std::thread::id &id : pumpedOn)
        EXPECT_EQ(id, here);
    ASSERT_EQ(nestedOn.size(), 1u);
    EXPECT_NE(nestedOn.front(), here);
}

} // namespace
