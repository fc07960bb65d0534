#pragma once

#include <functional>
#include <stop_token>

// What long work is handed so that the window stays alive while it runs and
// the user can stop it: the work calls checkpoint() at known points (before
// each file, between write chunks, between the phases of duplicate removal)
// and, when it says stop, ends there with the outcome Stopped, leaving the
// old output as it was. Never an exception thrown from a callback.
struct RunControl {
    // Lets waiting window events run; empty where nothing needs it (the CLI,
    // tests).
    std::function<void()> pump;
    // Asked at every checkpoint; a default token is never stopped.
    std::stop_token stop;

    // Pumps, then says whether the work is to stop here.
    bool checkpoint() const
    {
        if (pump)
            pump();
        return stop.stop_requested();
    }
};

// How a run or a phase of it ended.
enum class RunOutcome { Done, Failed, Stopped };
