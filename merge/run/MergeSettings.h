#pragma once

#include "merge/run/MergeOptions.h"

// The options of a merge as plain values, for a caller without a window.
struct MergeSettings final : MergeOptions {
    bool withFileName = false;
    bool withBlankLine = false;
    bool withoutDuplicates = false;
    Encoding textEncoding = Encoding::Ansi;
    QString folder;
    QString name;
    QString extension = QStringLiteral(".txt");
    // The caller's promise that none of the above changes while a run goes
    // on (a command line), which lets the run write as it reads.
    bool constantDuringRun = false;
    bool toStandardOutput = false;
    qint64 memory = 0;
    QString temporaryFolder;
    bool detectEncodings = false;
    std::optional<Encoding> readEncoding;
    // A book or text whatever the extension; unset, the extension decides.
    std::optional<bool> asBook;
    QString title;
    QString author;

    bool addFileName() const override { return withFileName; }
    bool addBlankLine() const override { return withBlankLine; }
    bool removeDuplicates() const override { return withoutDuplicates; }
    Encoding encoding() const override { return textEncoding; }
    QString outputFolder() const override { return folder; }
    QString outputName() const override { return name; }
    QString outputExtension() const override { return extension; }
    bool canChangeDuringRun() const override { return !constantDuringRun; }
    bool outputToStandardOutput() const override { return toStandardOutput; }
    qint64 memoryBudget() const override { return memory; }
    QString spillFolder() const override { return temporaryFolder; }
    bool detectInputEncoding() const override { return detectEncodings; }
    std::optional<Encoding> inputEncoding() const override { return readEncoding; }
    bool bookOutput() const override { return asBook.value_or(MergeOptions::bookOutput()); }
    QString bookTitle() const override { return title; }
    QString bookAuthor() const override { return author; }
};
