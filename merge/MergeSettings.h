/*
 * Implements MergeOptions with plain public fields; each override returns its field unchanged.
 * Every option is off by default, the encoding is Ansi, the folder and name are empty, and the
 * extension is ".txt".
 */
#pragma once

#include "merge/MergeOptions.h"

// The options of a merge as plain values, for a caller without a window.
struct MergeSettings final : MergeOptions {
    bool withFileName = false;
    bool withBlankLine = false;
    bool withoutDuplicates = false;
    Encoding textEncoding = Encoding::Ansi;
    QString folder;
    QString name;
    QString extension = QStringLiteral(".txt");

    bool addFileName() const override { return withFileName; }
    bool addBlankLine() const override { return withBlankLine; }
    bool removeDuplicates() const override { return withoutDuplicates; }
    Encoding encoding() const override { return textEncoding; }
    QString outputFolder() const override { return folder; }
    QString outputName() const override { return name; }
    QString outputExtension() const override { return extension; }
};
