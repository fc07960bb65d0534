#include "cli/ProgressBar.h"

#include "merge/run/MergeRun.h"

#include <QByteArray>
#include <QString>

#include <unistd.h>

namespace {

constexpr int kBarWidth = 30;
// Redrawing a terminal line for every one of tens of thousands of small files
// would cost more than merging them.
constexpr qint64 kRedrawMilliseconds = 100;

QString megabytes(qint64 bytes)
{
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
    if (!m_enabled)
        return;
    const bool last = progress.filesDone == progress.fileCount;
    if (m_drawn && !last && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < kRedrawMilliseconds)
        return;
    const qsizetype total = std::max<qsizetype>(progress.fileCount, 1);
    const int filled = int(progress.filesDone * kBarWidth / total);
    const QString line = QStringLiteral("\r[") + QString(filled, u'#')
                         + QString(kBarWidth - filled, u' ') + QStringLiteral("] ")
                         + QString::number(progress.filesDone) + u'/'
                         + QString::number(progress.fileCount) + QStringLiteral(" files, ")
                         + megabytes(progress.bytesRead) + QStringLiteral("\x1b[K");
    std::fputs(line.toUtf8().constData(), m_stream);
    std::fflush(m_stream);
    m_drawn = true;
    m_sinceDrawn.start();
}

void ProgressBar::finish()
{
    if (!m_drawn)
        return;
    std::fputs("\r\x1b[K", m_stream);
    std::fflush(m_stream);
    m_drawn = false;
}
