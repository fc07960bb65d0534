#pragma once

#include "merge/Encoding.h"

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CommandLine {
    enum class Action { Merge, Help, Version, UsageError };

    Action action = Action::Merge;
    QString usageError; // for UsageError: what was wrong, naming the argument
    Encoding encoding = Encoding::Ansi;
    bool addFileName = false;
    bool addBlankLine = false;
    bool removeDuplicates = false;
    QString output;
    QStringList files;

    // arguments without the program name.
    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
};
