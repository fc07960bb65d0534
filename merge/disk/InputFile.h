#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class PhaseWatch;

// A file of a merge, held open from the moment it is read until its bytes are
// written, so that they can be looked at in place (mapped, not copied) and
// then copied into the output by the kernel.
class InputFile {
public:
    // EFOpenError(path, errno) when it cannot be opened or is not a regular
    // file, as for readFileBytes.
    explicit InputFile(const QString &path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    const QString &path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // The size when it was opened.
    qint64 size() const { return m_size; }

    // All its bytes, mapped and read in, until unmap(); empty where the
    // system cannot map it (then read() them). Like any mapped file, one cut
    // short by another program meanwhile ends the process (SIGBUS) when the
    // missing bytes are looked at.
    QByteArrayView map();
    void unmap();
    // All its bytes into bytes, as readFileBytes, counting them in watch.
    void read(QByteArray &bytes, PhaseWatch *watch = nullptr) const;
    // Appends up to size bytes read at offset to bytes; returns how many (0 at
    // the end). A file being read a piece at a time is never held whole.
    // Throws EFOpenError(path, errno) when reading fails.
    qsizetype readAt(qint64 offset, qsizetype size, QByteArray &bytes) const;

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    void *m_mapped = nullptr;
};
