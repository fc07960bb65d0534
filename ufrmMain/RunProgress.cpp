#include "ufrmMain/RunProgress.h"

#include <algorithm>

namespace {

struct Span {
    double from;
    double to;
};

// Reading is the one phase of every run; the shares of the others are
// rough, from how long each took on large lists.
Span spanOf(RunPhase phase, bool removingDuplicates)
{
    if (!removingDuplicates)
        return {0.0, 1.0};
    switch (phase) {
    case RunPhase::Reading:
    case RunPhase::SpillingRuns:
        return {0.0, 0.5};
    case RunPhase::RemovingDuplicates:
        return {0.5, 0.8};
    case RunPhase::MergingRuns:
        return {0.5, 1.0};
    case RunPhase::Writing:
        return {0.8, 1.0};
    }
    return {0.0, 1.0};
}

} // namespace

double runShare(RunPhase phase, qint64 done, qint64 total, bool removingDuplicates)
{
    const Span span = spanOf(phase, removingDuplicates);
    const double part = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    return span.from + (span.to - span.from) * part;
}
