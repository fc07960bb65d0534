/*
 * Opens the spill file without a lasting name, buffers appends to it and reads it back at any
 * offset. Every failure becomes an ESpillWriteError naming the folder.
 */
#include "merge/dedup/SpillFile.h"

#include "merge/base/FilePath.h"
#include "merge/disk/TemporaryFileCleanup.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ESpillWriteError::ESpillWriteError(const QString &folder, int errorNumber)
    : EWriteError(folder, errorNumber)
    , m_folder(folder)
{
}

QString ESpillWriteError::detail() const
{
    return QStringLiteral("Temporary folder: ") + displayName(m_folder) + QStringLiteral(": ")
           + systemErrorText(errorNumber());
}

namespace {

// The descriptor, or minus the errno of the failure.
int openUnnamed(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only errors meaning the file system lacks O_TMPFILE fall back to a named file; any other
    // failure is returned as it is.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd >= 0 ? fd : -errno;
    // A name of our choosing, so that the signal handlers know it from before
    // the file exists until it is removed.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = folder + "/.txtmerge-spill-"
                                + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        RegisteredTemporary listed;
        listed.hold(name);
        // O_EXCL with O_NOFOLLOW fails on any existing name, a symbolic link included, so only a
        // file made here is opened.
        const int named =
            ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (named >= 0) {
            ::unlink(name.constData());
            return named;
        }
        // Only a name already taken is retried, up to 16 times, before EEXIST is returned.
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

} // namespace

SpillFile::SpillFile(const QString &folder, std::size_t bufferBytes)
    : m_folder(folder)
    , m_buffer(bufferBytes)
{
    m_fd = openUnnamed(pathBytes(folder));
    if (m_fd < 0)
        fail(-m_fd);
}

SpillFile::~SpillFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SpillFile::fail(int errorNumber) const
{
    throw ESpillWriteError(m_folder, errorNumber);
}

void SpillFile::makeRoom(std::size_t size)
{
    flush();
    // The buffer grows only for a single write larger than itself, and only after what it held is
    // written out.
    if (m_buffer.size() < size)
        m_buffer.resize(size);
}

quint64 SpillFile::flush()
{
    const char *at = m_buffer.data();
    std::size_t left = m_used;
    while (left > 0) {
        // Each write lands at the count of bytes written so far, so the file grows from start to
        // end. A write of zero bytes is taken as a full disk.
        const ssize_t done = ::pwrite(m_fd, at, left, off_t(m_written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            fail(done < 0 ? errno : ENOSPC);
        at += done;
        left -= std::size_t(done);
        m_written += quint64(done);
    }
    m_used = 0;
    return m_written;
}

std::size_t SpillFile::readAt(quint64 offset, void *dest, std::size_t size) const
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t done =
            ::pread(m_fd, static_cast<char *>(dest) + got, size - got, off_t(offset + got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            fail(errno);
        // End of file: fewer bytes than asked are returned.
        if (done == 0)
            break;
        got += std::size_t(done);
    }
    return got;
}
