#pragma once

#include "merge/base/RunControl.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

struct MergeProgress;

// A one-line progress bar redrawn in place on a terminal. Draws nothing when
// the stream is not a terminal, so logs and pipes stay clean.
class ProgressBar {
public:
    explicit ProgressBar(std::FILE *stream);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void update(const MergeProgress &progress);
    // A phase after the files are read (duplicate removal, its runs on
    // disk, writing), done of total in the phase's own units.
    void phase(RunPhase phase, qint64 done, qint64 total);
    // Removes the bar, leaving the line empty for what is printed next.
    void finish();

private:
    // Draws the line unless one was drawn very recently; the last step of
    // a phase is always drawn.
    void draw(qint64 done, qint64 total, const QString &text, bool last);

    std::FILE *m_stream;
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_sinceDrawn;
};
