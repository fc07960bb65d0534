#pragma once

#include <QByteArray>
#include <QString>

class PhaseWatch;

// Reading the files a merge lists: what is there to read, and all of its
// bytes. Paths are the program's lossless QString form (merge/base/FilePath.h).

// Whether path names a regular file (or a link to one); its size goes to
// size when given. A merge passes over anything else: a missing file, a
// folder, a dangling link, a pipe or a device (reading a pipe or a terminal
// could wait for ever).
bool isRegularFile(const QString &path, qint64 *size = nullptr);

// Whether a merge reads the listed file at path: true for a regular file (or
// a link to one), its size to size when given. False for what a merge passes
// over without a trace: nothing there (no such file, a dangling link, a path
// through a file, which is just as absent to the user), a folder, a pipe or a
// device. Any other failure to look (a folder without search permission, a
// loop of links, a name too long) throws EFOpenError(path, errno): the user
// listed a file that the merge cannot reach, and leaving it out would lose
// its lines without a word.
bool isFileToMerge(const QString &path, qint64 *size = nullptr);

// What a file was when it was looked at: equal stamps, the same bytes.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;    // -1: no regular file there
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;
    bool operator==(const FileStamp &) const = default;
};
// The same, giving the file's stamp: one look at the file for all that a
// merge's turn needs to know of it.
bool isFileToMerge(const QString &path, FileStamp *stamp);

// All bytes of a regular file. EFOpenError(path, errno) when it cannot be
// opened or is not a regular file (a folder, a FIFO, a device).
QByteArray readFileBytes(const QString &path);
// The same into bytes, whose room is reused when no other copy shares it.
// When given, watch counts the bytes read so far, for another thread to show
// how far a big file is.
void readFileBytes(const QString &path, QByteArray &bytes, PhaseWatch *watch = nullptr);
// The same from fd, open for reading on the regular file at path, of size
// bytes when it was looked at; EFOpenError(path, errno) when reading fails.
void readFileBytes(int fd, qint64 size, const QString &path, QByteArray &bytes,
                   PhaseWatch *watch = nullptr);
// Opens the regular file at path for reading, waiting for another program's
// lease on it but never for a FIFO or a device: EFOpenError(path, errno)
// when it cannot, EISDIR for a folder, EINVAL for anything else that is no
// regular file. The caller closes the descriptor.
int openFileToRead(const QString &path);
