#include "merge/text/InputFile.h"

#include "merge/text/Exceptions.h"
#include "merge/text/FilePath.h"
#include "merge/text/FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

InputFile::InputFile(const QString &path)
    : m_path(path)
{
    // Not blocking, so that a FIFO or a device is refused instead of waited on.
    const QByteArray name = pathBytes(path);
    // Cut at a NUL, the name would open another file; no file has such a name.
    if (name.contains('\0'))
        throw EFOpenError(path, ENOENT);
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw EFOpenError(path, errno);
    struct stat status {};
    int refusal = 0;
    if (::fstat(m_fd, &status) != 0)
        refusal = errno;
    else if (S_ISDIR(status.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(status.st_mode))
        refusal = EINVAL;
    if (refusal != 0) {
        ::close(m_fd);
        throw EFOpenError(path, refusal);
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
    if (!m_mapped && m_size > 0) {
        // Read in at once: a fault per page would cost more than the mapping
        // saves.
        void *mapped =
            ::mmap(nullptr, std::size_t(m_size), PROT_READ, MAP_SHARED | MAP_POPULATE, m_fd, 0);
        if (mapped == MAP_FAILED)
            return {};
        m_mapped = mapped;
    }
    return QByteArrayView(static_cast<const char *>(m_mapped), m_mapped ? m_size : 0);
}

void InputFile::unmap()
{
    if (m_mapped)
        ::munmap(m_mapped, std::size_t(m_size));
    m_mapped = nullptr;
}

void InputFile::read(QByteArray &bytes) const
{
    readFileBytes(m_fd, m_size, m_path, bytes);
}
