/*
 * Appends each turn's name line, text lines and blank line to a LineList, reserving room through
 * ListRoom before each append.
 */
#include "merge/run/ListSink.h"

#include "merge/text/LineList.h"

ListSink::ListSink(LineList &lines, qsizetype rows)
    : m_lines(lines)
    , m_room(lines)
    , m_rows(rows)
{
}

bool ListSink::take(FileTurn &turn)
{
    // The count before this turn, passed-over rows included, feeds the projection.
    m_room.setFilesDone(m_rowsDone++, m_rows);
    QString text = turn.text();
    if (const std::optional<QString> name = turn.nameLine()) {
        m_room.ensure(1, name->size() + text.size());
        m_lines.append(*name);
    }
    m_room.ensure(1, text.size());
    splitIntoLines(text, m_lines);
    // Frees the text before the blank line is added.
    text = QString();
    if (const std::optional<QStringView> blank = turn.blankLine()) {
        m_room.ensure(1, blank->size());
        m_lines.append(*blank);
    }
    return true;
}
