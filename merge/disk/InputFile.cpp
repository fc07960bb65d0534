/*
 * Holds one regular file open for a merge. The constructor opens it without waiting on a FIFO and
 * records its size once. map() maps that many bytes read-only and read in, read() takes the whole
 * file through readFileBytes, and readAt() appends pieces with pread. The descriptor and any
 * mapping last until the destructor, which unmaps before it closes.
 */
#include "merge/disk/InputFile.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"
#include "merge/disk/FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

InputFile::InputFile(const QString &path)
    : m_path(path)
{
    m_fd = openFileToRead(path);
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        // errno is kept before close(), which may change it.
        const int error = errno;
        ::close(m_fd);
        throw EFOpenError(path, error);
    }
    m_size = status.st_size;
}

InputFile::~InputFile()
{
    unmap();
    ::close(m_fd);
}

QByteArrayView InputFile::map()
{
    // An empty file is never mapped, and its view is empty.
    if (!m_mapped && m_size > 0) {
        // Read in at once: a fault per page would cost more than the mapping
        // saves.
        void *mapped =
            ::mmap(nullptr, std::size_t(m_size), PROT_READ, MAP_SHARED | MAP_POPULATE, m_fd, 0);
        // On failure m_mapped stays null, so the caller falls back to read() and a later map()
        // tries again.
        if (mapped == MAP_FAILED)
            return {};
        m_mapped = mapped;
    }
    return QByteArrayView(static_cast<const char *>(m_mapped), m_mapped ? m_size : 0);
}

void InputFile::unmap()
{
    // The length passed is m_size, the same as at mmap; the pointer is reset, so a second call
    // does nothing.
    if (m_mapped)
        ::munmap(m_mapped, std::size_t(m_size));
    m_mapped = nullptr;
}

void InputFile::read(QByteArray &bytes, PhaseWatch *watch) const
{
    readFileBytes(m_fd, m_size, m_path, bytes, watch);
}

qsizetype InputFile::readAt(qint64 offset, qsizetype size, QByteArray &bytes) const
{
    const qsizetype before = bytes.size();
    bytes.resize(before + size);
    for (;;) {
        // pread leaves the descriptor's offset alone, so pieces read here do not disturb read().
        const ssize_t got = ::pread(m_fd, bytes.data() + before, std::size_t(size), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            bytes.resize(before);
            throw EFOpenError(m_path, error);
        }
        // A short read shrinks bytes back: with before 10, size 100 and got 40, bytes ends at 50.
        bytes.resize(before + got);
        return got;
    }
}
