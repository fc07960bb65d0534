/*
 * Follows the target through symbolic links, checks it, then opens a randomly named temporary file
 * in the same folder. Writes gather in a 1 MiB buffer and go out through writeFully. commit
 * flushes, closes and renames the temporary over the resolved target; the destructor removes the
 * temporary unless commit finished. Keeping it beside the target keeps rename within one file
 * system.
 */
#include "merge/AtomicFile.h"

#include "merge/Exceptions.h"
#include "merge/FilePath.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The buffer's capacity, and the size from which write sends bytes straight to the file.
constexpr qsizetype kBufferSize = qsizetype(1) << 20;
// A chain of 40 links still resolves; a 41st gives ELOOP.
constexpr int kMaxLinkDepth = 40;

// For example "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.first(slash);
}

// Follows symbolic links to the file that is to be replaced; that file may
// not exist yet. Returns 0 or an errno.
int resolveLinks(QByteArray &path, struct stat &status, bool &exists)
{
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        // A missing file counts as success with exists false; any other lstat failure is returned.
        if (::lstat(path.constData(), &status) != 0) {
            exists = false;
            return errno == ENOENT ? 0 : errno;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            return 0;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(PATH_MAX));
        if (length < 0)
            return errno;
        // A result that fills all PATH_MAX bytes may have been cut short, so it is refused.
        if (length >= PATH_MAX)
            return ENAMETOOLONG;
        target.resize(length);
        // A relative target is read from the link's own folder: link /d/x pointing to ../y gives
        // /d/../y.
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return ELOOP;
}

} // namespace

AtomicFile::AtomicFile(const QString &targetPath)
    : m_targetPath(targetPath)
    , m_finalPath(pathBytes(targetPath))
{
    if (m_finalPath.isEmpty())
        throw EFCreateError(targetPath, ENOENT);
    // Every system call would cut the name at a NUL and so replace another file.
    if (m_finalPath.contains('\0'))
        throw EFCreateError(targetPath, EINVAL);
    struct stat status {};
    bool exists = false;
    if (const int error = resolveLinks(m_finalPath, status, exists))
        throw EFCreateError(targetPath, error);
    if (exists) {
        if (S_ISDIR(status.st_mode))
            throw EFCreateError(targetPath, EISDIR);
        // Renaming over a device or a FIFO would replace the node itself.
        if (!S_ISREG(status.st_mode))
            throw EFCreateError(targetPath, EINVAL);
        // Renaming needs only a writable folder, so this check keeps a read-only target from being
        // replaced.
        if (::access(m_finalPath.constData(), W_OK) != 0)
            throw EFCreateError(targetPath, errno);
    }

    const QByteArray folder = folderOf(m_finalPath);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Up to 101 names are tried; only EEXIST leads to another try, and O_EXCL never opens a file
    // that is already there.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        QByteArray name = folder + "/.txtmerge-";
        for (int i = 0; i < 10; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        name += ".tmp";
        // The mode before the umask, as for any new file.
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_tempPath = name;
        else if (errno != EEXIST || attempt == 100)
            throw EFCreateError(targetPath, errno);
    }
    if (exists) {
        // Only the owner (or root) may give the file away; otherwise it
        // stays ours, as with any new file.
        if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) [[maybe_unused]]
            const int ignored = ::fchown(m_fd, status.st_uid, status.st_gid);
        ::fchmod(m_fd, status.st_mode & 0777);
    }
    m_buffer.reserve(kBufferSize);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_tempPath.isEmpty())
        ::unlink(m_tempPath.constData());
}

void AtomicFile::write(QByteArrayView bytes)
{
    // Bytes that would overflow the buffer first flush it; a piece of 1 MiB or more then goes
    // straight out, and smaller ones are kept.
    if (m_buffer.size() + bytes.size() > kBufferSize)
        flushBuffer();
    if (bytes.size() >= kBufferSize)
        writeFully(bytes.data(), bytes.size());
    else
        m_buffer.append(bytes);
}

void AtomicFile::writeUnbuffered(QByteArrayView bytes)
{
    flushBuffer();
    writeFully(bytes.data(), bytes.size());
}

void AtomicFile::commit()
{
    flushBuffer();
    // m_fd is cleared before close, so the destructor never closes it again, even when close
    // fails.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throw EWriteError();
    // On failure m_committed stays false, so the destructor removes the temporary.
    if (::rename(m_tempPath.constData(), m_finalPath.constData()) != 0)
        throw EFCreateError(m_targetPath, errno);
    m_committed = true;
}

void AtomicFile::flushBuffer()
{
    writeFully(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0);
}

void AtomicFile::writeFully(const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(size));
        // An interrupted write is retried; a write of zero bytes counts as failure, so the loop
        // cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EWriteError();
        data += written;
        size -= written;
    }
}
