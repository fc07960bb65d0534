#include "merge/run/FileAnswers.h"

#include "merge/run/MergeOptions.h"

#include <algorithm>

FileAnswers FileAnswers::askedOf(const MergeOptions &options)
{
    return {options.encoding(), options.addFileName(), options.addBlankLine(),
            options.detectInputEncoding(), options.inputEncoding()};
}

TurnAnswers::TurnAnswers(const MergeOptions &options, qsizetype rows)
    : m_options(options)
    , m_asked(rows, 0)
{
}

const FileAnswers &TurnAnswers::at(qsizetype row)
{
    quint16 &asked = m_asked[row];
    if (asked == 0) {
        const FileAnswers answers = FileAnswers::askedOf(m_options);
        auto found = std::find(m_different.begin(), m_different.end(), answers);
        if (found == m_different.end())
            found = m_different.insert(m_different.end(), answers);
        asked = quint16(found - m_different.begin() + 1);
    }
    return m_different[asked - 1];
}
