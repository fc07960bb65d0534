#include "merge/run/RemoverSink.h"

#include <algorithm>

namespace {

// Lines from which growing a list moves so many bytes that it is done while
// the caller pumps.
constexpr qsizetype kLongList = qsizetype(1) << 20;

} // namespace

RemoverSink::RemoverSink(const Collation &collation, qint64 budget, const QString &spillFolder,
                         const RunControl &control)
    : m_control(control)
    , m_readWhole(budget / 16)
    , m_pieceBytes(std::size_t(std::clamp<qint64>(m_readWhole, 4096, 8 << 20)))
    , m_remover(collation, budget - 3 * m_readWhole, spillFolder, control)
{
}

bool RemoverSink::inPieces(const FileTurn &turn) const
{
    return turn.size() > std::max(m_readWhole, 2 * qint64(m_pieceBytes));
}

bool RemoverSink::isLong(FileTurn &turn)
{
    if (inPieces(turn))
        return false;
    return turn.size() > kPumpedFileBytes || m_remover.lines().count() > kLongList;
}

bool RemoverSink::take(FileTurn &turn)
{
    const std::optional<QString> name = turn.nameLine();
    if (inPieces(turn)) {
        // Telling a big file's encoding may read all of it (whether it is
        // UTF-8) before the first piece: the window works meanwhile, as it
        // does while the pieces are taken.
        if (turn.answers().detect)
            m_control.whilePumping([&turn]() { turn.codec(); });
        if (name && !m_remover.addLine(*name))
            return false;
        if (!turn.textInPieces(m_pieceBytes,
                               [this](QStringView text) { return m_remover.addText(text); }))
            return false;
    } else {
        // The remover only asks for a stop here.
        const QString text = turn.text();
        if (name && !m_remover.addLine(*name))
            return false;
        if (!m_remover.addText(text))
            return false;
    }
    const std::optional<QStringView> blank = turn.blankLine();
    return !blank || m_remover.addLine(*blank);
}
