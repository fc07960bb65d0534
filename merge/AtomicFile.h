#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writes a new file beside the target and renames it over the target only
// once it is complete, so that a failed write never costs the old file. The
// replaced file keeps its permission bits (and its owner, where we may set
// it); a symbolic link as the target has the file it points to replaced.
class AtomicFile {
public:
    // EFCreateError(targetPath, errno) when the folder is missing or not
    // writable, when the target is a folder or not a regular file, or when an
    // existing target is not writable by us.
    explicit AtomicFile(const QString &targetPath);
    // Without commit() the temporary file is removed, the target untouched.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Buffered; EWriteError when the file system refuses a write (ENOSPC,
    // EFBIG, EDQUOT...).
    void write(QByteArrayView bytes);
    // Writes what is buffered, then bytes, without copying them.
    void writeUnbuffered(QByteArrayView bytes);
    // Writes what is buffered, closes and renames over the target.
    void commit();

private:
    void flushBuffer();
    void writeFully(const char *data, qsizetype size);

    QString m_targetPath;
    QByteArray m_finalPath; // the target with symbolic links followed
    QByteArray m_tempPath;
    QByteArray m_buffer;
    int m_fd = -1;
    bool m_committed = false;
};
