/*
 * Takes the options a file's turn reads once per row, so that repeated turns of one row see the
 * same answers.
 */
#include "merge/run/FileAnswers.h"

#include "merge/run/MergeOptions.h"

FileAnswers FileAnswers::askedOf(const MergeOptions &options)
{
    return {options.encoding(), options.addFileName(), options.addBlankLine(),
            options.detectInputEncoding(), options.inputEncoding()};
}

TurnAnswers::TurnAnswers(const MergeOptions &options, qsizetype rows)
    : m_options(options)
    , m_answers(rows)
{
}

const FileAnswers &TurnAnswers::at(qsizetype row)
{
    std::optional<FileAnswers> &answers = m_answers[row];
    // Only a row's first call asks the options; later calls return the stored answers.
    if (!answers)
        answers = FileAnswers::askedOf(m_options);
    return *answers;
}
