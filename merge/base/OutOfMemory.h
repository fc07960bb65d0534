#pragma once

#include "merge/base/Exceptions.h"

#include <new>

// Runs action; a failed allocation inside it becomes the EOutOfMemory that
// the merge run reports.
template<class Action> auto translateOutOfMemory(Action action)
{
    try {
        return action();
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory();
    }
}
