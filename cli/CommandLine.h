#pragma once

#include "merge/files/FileRow.h"
#include "merge/text/Encoding.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for.
struct CommandLine {
    enum class Action { Merge, Help, Version, UsageError };

    Action action = Action::Merge;
    QString usageError; // for UsageError: what was wrong, naming the argument
    Encoding encoding = Encoding::Ansi;
    bool addFileName = false;
    bool addBlankLine = false;
    bool removeDuplicates = false;
    // --sort name: the files in the natural order of their names.
    bool sortByName = false;
    // --input-encoding: auto, or the one encoding every file is read in;
    // neither given, files are read in the output's.
    bool detectInputEncoding = false;
    std::optional<Encoding> inputEncoding;
    bool verbose = false;
    QString output;
    // --format: an EPUB book (epub) or text (txt); unset, OUTPUT's
    // extension decides (".epub" a book). --title and --author for a book.
    std::optional<bool> book;
    QString title;
    QString author;
    // For duplicate removal: bytes it may hold before sorting in runs on
    // disk (0: the default), and the folder of those runs (empty: the
    // default).
    qint64 memory = 0;
    QString temporaryDirectory;
    // The FILE arguments, then, once takeListedFiles has read them, the names
    // of each --files-from list in turn (with --sort name, all of them in the
    // natural order of their names); as the rows of the paths that
    // pathFromBytes gives.
    QList<FileRow> files;
    // The --files-from lists in the order given ("-": standard input), and
    // whether their names end with NUL (-0) rather than a line break.
    QStringList fileLists;
    bool nullSeparated = false;

    // arguments without the program name.
    static CommandLine parse(const QStringList &arguments);
    // Every path the arguments name: the output, the -T folder, the lists and
    // the files, without "-" for a standard stream.
    QStringList namedPaths() const;
    // Reads the lists into files, then puts files in order for --sort name.
    // Returns what kept a list from being read, or nothing: a failure of the
    // system, not of the arguments.
    QString takeListedFiles();
    // The arguments after the program name, as paths that keep every byte the
    // system gave (QCoreApplication::arguments() turns bytes that are not
    // UTF-8 into U+FFFD).
    static QStringList arguments(int argc, const char *const *argv);
    static QString helpText();
    // Whether the merge writes a book: --format, else OUTPUT's extension.
    bool writesBook() const;
};
