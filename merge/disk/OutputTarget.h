#pragma once

#include <QString>

#include <utility>

// Where a merge's output goes: a file, replaced in one piece, or the
// program's standard output, written as it comes.
struct OutputTarget {
    // The file at path, which messages name as given.
    OutputTarget(QString filePath)
        : path(std::move(filePath))
    {
    }

    static OutputTarget standardOutput()
    {
        OutputTarget target(QStringLiteral("standard output"));
        target.toStandardOutput = true;
        return target;
    }

    QString path;
    bool toStandardOutput = false;
    // Writes under a hidden name beside the file even where the system could
    // make the new file without a name, as systems without that must.
    bool namedTemporary = false;
};
