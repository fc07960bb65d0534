#pragma once

#include <QElapsedTimer>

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
    // Removes the bar, leaving the line empty for what is printed next.
    void finish();

private:
    std::FILE *m_stream;
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_sinceDrawn;
};
