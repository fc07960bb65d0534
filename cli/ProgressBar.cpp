/*
 * Turns file progress, and the phase reports that come after it, into a 30-cell bar with a
 * caption. The bar is redrawn in place with a carriage return and an erase-to-end-of-line, at most
 * once per 100 ms unless it is a phase's last step. The destructor clears any bar still drawn.
 */
#include "cli/ProgressBar.h"

#include "merge/run/MergeRun.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int kBarWidth = 30;
// Redrawing a terminal line for every one of tens of thousands of small files
// would cost more than merging them.
constexpr qint64 kRedrawMilliseconds = 100;

QString megabytes(qint64 bytes)
{
    // Binary megabytes with one decimal: 1572864 bytes gives "1.5 MB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

ProgressBar::ProgressBar(std::FILE *stream)
    : m_stream(stream)
    , m_enabled(::isatty(::fileno(stream)) == 1)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update(const MergeProgress &progress)
{
    draw(progress.filesDone, progress.fileCount,
         QString::number(progress.filesDone) + u'/' + QString::number(progress.fileCount)
             + QStringLiteral(" files, ") + megabytes(progress.bytesRead),
         progress.filesDone == progress.fileCount);
}

void ProgressBar::phase(RunPhase phase, qint64 done, qint64 total)
{
    QString text;
    switch (phase) {
    case RunPhase::Reading:
        text = QStringLiteral("reading");
        break;
    case RunPhase::RemovingDuplicates:
        text = QStringLiteral("removing duplicates");
        break;
    case RunPhase::SpillingRuns:
        text = QStringLiteral("sorting runs on disk");
        break;
    case RunPhase::MergingRuns:
        text = QStringLiteral("merging runs from disk");
        break;
    case RunPhase::Writing:
        text = QStringLiteral("writing");
        break;
    }
    // Integer percent of the phase, such as 1 of 3 giving 33%. A total of 0 shows no percent and
    // an empty bar.
    if (total > 0)
        text += QStringLiteral(" ") + QString::number(done * 100 / total) + u'%';
    draw(done, total, text, total > 0 && done >= total);
}

void ProgressBar::draw(qint64 done, qint64 total, const QString &text, bool last)
{
    if (!m_enabled)
        return;
    // The first draw and a phase's last step are never held back by the timer.
    if (m_drawn && !last && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < kRedrawMilliseconds)
        return;
    // done is clamped to 0..total before it is scaled, so 15 of 40 fills 15*30/40 = 11 cells.
    const int filled = total > 0 ? int(std::clamp<qint64>(done, 0, total) * kBarWidth / total) : 0;
    const QString line = QStringLiteral("\r[") + QString(filled, u'#')
                         + QString(kBarWidth - filled, u' ') + QStringLiteral("] ") + text
                         + QStringLiteral("\x1b[K");
    std::fputs(line.toUtf8().constData(), m_stream);
    std::fflush(m_stream);
    m_drawn = true;
    m_sinceDrawn.start();
}

void ProgressBar::finish()
{
    if (!m_drawn)
        return;
    // Back to column zero and erase the line, so that the next message starts on a clean line.
    std::fputs("\r\x1b[K", m_stream);
    std::fflush(m_stream);
    m_drawn = false;
}
