/*
 * Refuses duplicate removal above a line limit with an exception whose message gives the count and
 * the limit; a count equal to the limit passes.
 */
#include "merge/dedup/TooManyLines.h"

ETooManyLines::ETooManyLines(qsizetype count, qsizetype limit)
    : Exception(
        QStringLiteral("Cannot remove duplicate lines from %1 lines: at most %2 lines can be "
                       "sorted")
            .arg(count)
            .arg(limit))
{
}

QString ETooManyLines::className() const
{
    return QStringLiteral("ETooManyLines");
}

void refuseTooManyLines(qsizetype count, qsizetype limit)
{
    if (count > limit)
        throw ETooManyLines(count, limit);
}
