#pragma once

#include "merge/text/Encoding.h"

#include <QString>

#include <optional>

// The options of a merge, asked for at the moment the run needs each one, so
// that a change made while the run lets the window work applies from then on:
// the two per-file flags and the encoding for every file, duplicate removal
// once after the last file, the encoding once more and the output path parts
// when the output is written.
class MergeOptions {
public:
    virtual ~MergeOptions() = default;
    virtual bool addFileName() const = 0;
    virtual bool addBlankLine() const = 0;
    virtual bool removeDuplicates() const = 0;
    virtual Encoding encoding() const = 0;
    virtual QString outputFolder() const = 0;
    virtual QString outputName() const = 0;
    // With its dot: ".txt", ".rtf" or ".epub".
    virtual QString outputExtension() const = 0;
    // True when the output is an EPUB book instead of text: by default when
    // the extension is ".epub" (any letter case). Asked once, at the start.
    virtual bool bookOutput() const
    {
        return outputExtension().compare(u".epub", Qt::CaseInsensitive) == 0;
    }
    // The book's title (empty: the output's name) and author (empty: none).
    virtual QString bookTitle() const { return {}; }
    virtual QString bookAuthor() const { return {}; }
    // False when no answer above can change while the run goes on (plain
    // values, not a window's controls): the run may then write the output
    // while it reads the files.
    virtual bool canChangeDuringRun() const { return true; }
    // True when the merged bytes go to standard output instead of the path
    // above (a pipeline); nothing is then replaced.
    virtual bool outputToStandardOutput() const { return false; }
    // Bytes that duplicate removal may hold before it sorts the lines in runs
    // on disk; 0 for the default, a quarter of physical memory.
    virtual qint64 memoryBudget() const { return 0; }
    // Where those runs go; empty for the default ($TMPDIR, else the output's
    // folder, else /tmp).
    virtual QString spillFolder() const { return {}; }
    // True when each file is read in the encoding its bytes show, encoding()
    // then choosing only the output's; asked once per file.
    virtual bool detectInputEncoding() const { return false; }
    // The one encoding every file is read in, when it is not the output's.
    virtual std::optional<Encoding> inputEncoding() const { return std::nullopt; }
};
