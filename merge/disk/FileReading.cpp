#include "merge/disk/FileReading.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"
#include "merge/base/OutOfMemory.h"
#include "merge/base/PhaseWatch.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that a reading of a big file is seen to move several times a
// second even from a slow disk.
constexpr qsizetype kCountedPiece = qsizetype(8) << 20;

} // namespace

bool isRegularFile(const QString &path, qint64 *size)
{
    struct stat info {};
    // Cut at a NUL, the name would be another file's.
    const QByteArray name = pathBytes(path);
    if (name.contains('\0') || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (size)
        *size = info.st_size;
    return true;
}

bool isFileToMerge(const QString &path, qint64 *size)
{
    FileStamp stamp;
    if (!isFileToMerge(path, &stamp))
        return false;
    if (size)
        *size = stamp.size;
    return true;
}

bool isFileToMerge(const QString &path, FileStamp *stamp)
{
    struct stat info {};
    const QByteArray name = pathBytes(path);
    // Cut at a NUL, the name would be another file's; no file has such a name.
    if (name.isEmpty() || name.contains('\0'))
        return false;
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw EFOpenError(path, errno);
    }
    if (!S_ISREG(info.st_mode))
        return false;
    const auto nanoseconds = [](const timespec &time) {
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    *stamp = {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
              nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
    return true;
}

QByteArray readFileBytes(const QString &path)
{
    QByteArray bytes;
    readFileBytes(path, bytes);
    return bytes;
}

int openFileToRead(const QString &path)
{
    // Not blocking, so that a FIFO or a device is refused instead of waited on.
    const QByteArray name = pathBytes(path);
    // Cut at a NUL, the name would open another file; no file has such a name.
    if (name.contains('\0'))
        throw EFOpenError(path, ENOENT);
    int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A regular file that another program holds a lease on (a file server)
    // refuses a non-blocking open until the lease is given up: wait for
    // that, as any reader of the file does.
    struct stat named {};
    if (fd < 0 && errno == EWOULDBLOCK && ::stat(name.constData(), &named) == 0
        && S_ISREG(named.st_mode))
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(path, errno);
    struct stat status {};
    int refusal = 0;
    if (::fstat(fd, &status) != 0)
        refusal = errno;
    else if (S_ISDIR(status.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(status.st_mode))
        refusal = EINVAL;
    if (refusal != 0) {
        ::close(fd);
        throw EFOpenError(path, refusal);
    }
    return fd;
}

void readFileBytes(const QString &path, QByteArray &bytes, PhaseWatch *watch)
{
    const int fd = openFileToRead(path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw EFOpenError(path, errno);
    readFileBytes(fd, status.st_size, path, bytes, watch);
}

void readFileBytes(int fd, qint64 size, const QString &path, QByteArray &bytes, PhaseWatch *watch)
{
    translateOutOfMemory([&]() {
        // Resizing a shared array would copy what it holds.
        if (!bytes.isDetached())
            bytes = QByteArray();
        // One byte more than the size, so that reaching the end is seen
        // without a second allocation; the file may still grow meanwhile.
        bytes.resize(qsizetype(size) + 1);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size())
                bytes.resize(bytes.size() + std::max<qsizetype>(bytes.size() / 2, 65536));
            // Counted, a big file is read in pieces.
            const qsizetype room = bytes.size() - filled;
            const ssize_t got = ::read(fd, bytes.data() + filled,
                                       std::size_t(watch ? std::min(room, kCountedPiece) : room));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw EFOpenError(path, errno);
            }
            if (got == 0)
                break;
            filled += got;
            if (watch)
                watch->advance(std::size_t(got));
        }
        bytes.resize(filled);
    });
}
