#pragma once

#include "merge/text/Encoding.h"

#include <QList>

#include <optional>

class MergeOptions;

// What a file's turn asked of the options.
struct FileAnswers {
    Encoding encoding = Encoding::Ansi; // the output's
    bool fileName = false;
    bool blankLine = false;
    bool detect = false;                  // each file in the encoding it shows
    std::optional<Encoding> readEncoding; // else every file in this one

    static FileAnswers askedOf(const MergeOptions &options);
};

// What each file's turn asked of the options, asked once: a second pass over
// the files gets the answers the first one got, so that it gives the lines
// the first would have.
class TurnAnswers {
public:
    TurnAnswers(const MergeOptions &options, qsizetype rows);

    const FileAnswers &at(qsizetype row);

private:
    const MergeOptions &m_options;
    QList<std::optional<FileAnswers>> m_answers;
};
