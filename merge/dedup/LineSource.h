#pragma once

#include "merge/text/LineList.h"

#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <span>

// The lines a phase of duplicate removal works on, by number from 0: the
// lines of a list at the given positions, in that order. A concrete type, so
// that the loops over tens of millions of lines call nothing per line. An
// external sort hands each chunk in the same way, its positions those of the
// chunk's lines in the input.
class LineSource {
public:
    LineSource(const LineList &lines, std::span<const quint32> positions)
        : m_lines(&lines)
        , m_positions(positions)
    {
    }

    std::size_t count() const { return m_positions.size(); }
    QStringView at(std::size_t i) const { return m_lines->at(qsizetype(m_positions[i])); }
    // Where line i stands in the list.
    qsizetype position(std::size_t i) const { return qsizetype(m_positions[i]); }

private:
    const LineList *m_lines;
    std::span<const quint32> m_positions;
};
