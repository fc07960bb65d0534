#pragma once

#include "merge/text/Encoding.h"

#include <QList>

#include <deque>
#include <optional>

class MergeOptions;

// What a file's turn asked of the options.
struct FileAnswers {
    Encoding encoding = Encoding::Ansi; // the output's
    bool fileName = false;
    bool blankLine = false;
    bool detect = false;                  // each file in the encoding it shows
    std::optional<Encoding> readEncoding; // else every file in this one

    bool operator==(const FileAnswers &) const = default;

    static FileAnswers askedOf(const MergeOptions &options);
};

// What each file's turn asked of the options, asked once: a second pass over
// the files gets the answers the first one got, so that it gives the lines
// the first would have. The answers change seldom during a run, so each row
// keeps only which of the different answers it got: two bytes a row, not
// twenty, in a list of a million files.
class TurnAnswers {
public:
    TurnAnswers(const MergeOptions &options, qsizetype rows);

    const FileAnswers &at(qsizetype row);

private:
    const MergeOptions &m_options;
    // Fewer than 2^16: six encodings, three flags and seven reading choices.
    // A deque, so that what at() gave stays where it is.
    std::deque<FileAnswers> m_different;
    QList<quint16> m_asked; // 0: not asked yet, else 1 + the place in m_different
};
