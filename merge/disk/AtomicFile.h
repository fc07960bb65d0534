#pragma once

#include "merge/disk/OutputTarget.h"
#include "merge/disk/TemporaryFileCleanup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Writes a new file beside the target and renames it over the target only
// once it is complete, so that a failed write never costs the old file. Where
// the system allows, the new file has no name until it is complete, so that
// nothing of it outlives the process; elsewhere it has a hidden name that the
// signals of installTemporaryFileCleanup() remove. The replaced file keeps its
// permission bits (and its owner, where we may set it) and is on disk before
// it replaces the old one. A symbolic link as the target has the file it
// points to replaced, unless another user planted it in a shared sticky
// folder. Standard output as the target is written straight, as it comes.
class AtomicFile {
public:
    // EFCreateError(targetPath, ...) when the folder is missing or does not
    // allow new files, when the target is a folder or not a regular file (a
    // device, a FIFO, a socket, a link through /proc such as /dev/stdout),
    // when an existing target is not writable by us, or when the target is a
    // symbolic link that is not to be followed.
    AtomicFile(const OutputTarget &target);
    // Without commit() the temporary file is removed, the target untouched.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Buffered; EWriteError (with the path and the system's reason) when the
    // file system refuses a write (ENOSPC, EFBIG, EDQUOT, EPIPE...).
    void write(QByteArrayView bytes);
    // Writes what is buffered, then bytes, without copying them.
    void writeUnbuffered(QByteArrayView bytes);
    // Writes what is buffered, then bytes over what was written at offset,
    // for a container that fills in a header once its entry is complete.
    // EWriteError as for write(); ESPIPE for standard output, which cannot
    // go back.
    void writeAt(qint64 offset, QByteArrayView bytes);
    // How copyFrom moves the bytes. The kernel's copy (copy_file_range) is
    // the fastest where the file system shares the blocks or copies on its
    // server; elsewhere (ext4, tmpfs) it costs more than reading and writing.
    enum class Copy { Fastest, ByKernel, ThroughMemory };
    // Writes what is buffered, then length bytes of the file open at fd from
    // offset on; where the kernel refuses to copy them (another file system,
    // a pipe, a file opened for appending, an old kernel), through memory.
    // EWriteError as for write(); EFOpenError(sourcePath, ...) when the file
    // cannot be read or has become shorter.
    void copyFrom(int fd, qint64 offset, qint64 length, const QString &sourcePath,
                  Copy way = Copy::Fastest);
    // Whether Copy::Fastest is the kernel's copy here.
    bool copiesInKernel() const { return m_sharesBlocks; }
    // Writes what is buffered, makes it durable when it replaces a file,
    // closes and renames over the target. EWriteError when the data cannot
    // be made durable, EFCreateError when the rename is refused.
    void commit();

private:
    void resolveTarget();
    bool openUnnamed();
    void openNamed();
    void nameUnnamed();
    // Gives the file a hidden name beside the target: give(name) says whether
    // it took (else errno says why); a name another file has is tried again
    // with another, a hundred times at most.
    void takeHiddenName(const std::function<bool(const QByteArray &name)> &give);
    [[noreturn]] void throwCreateError(int errorNumber) const;
    void flushBuffer();
    void writeFully(const char *data, qsizetype size);

    QString m_targetPath;
    QByteArray m_finalPath; // the target with symbolic links followed
    QByteArray m_folder;
    QByteArray m_tempPath; // empty while the new file has no name
    RegisteredTemporary m_registered;
    QByteArray m_buffer;
    int m_fd = -1;
    bool m_replacing = false; // a file is there to be replaced
    bool m_standardOutput = false;
    bool m_committed = false;
    bool m_sharesBlocks = false; // the output's file system does
};
