#include "merge/disk/AtomicFile.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr qsizetype kBufferSize = qsizetype(1) << 20;
// A copy by the kernel is asked for in parts of at most this size, as a
// write of more than 2 GiB would be.
constexpr qint64 kMostCopied = qint64(1) << 30;
// A copy through memory reads and writes pieces that stay in the
// processor's cache, as cat does.
constexpr qint64 kCopyPiece = qint64(128) << 10;
// File systems without a number in linux/magic.h.
constexpr decltype(statfs::f_type) kBcachefsMagic = 0xCA451A4E;
constexpr decltype(statfs::f_type) kZfsMagic = 0x2FC12FC1;

// Whether the kernel copies into the file open at fd without moving the
// bytes through the processor: the file system shares blocks between files
// (btrfs, XFS, bcachefs, ZFS) or the server copies (NFS, SMB).
bool sharesBlocks(int fd)
{
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0)
        return false;
    switch (system.f_type) {
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case kBcachefsMagic:
    case kZfsMagic:
    case NFS_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}
constexpr int kMaxLinkDepth = 40;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.first(slash);
}

QByteArray hiddenNameIn(const QByteArray &folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.txtmerge-";
    for (int i = 0; i < 10; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name + ".tmp";
}

// The links of /proc (/dev/stdout, /dev/fd/N, /proc/self/fd/N) name what a
// process has open, a terminal, a pipe or a file opened for appending: the
// output must never be renamed over any of them.
bool liesOnProc(const QByteArray &path)
{
    struct statfs system {};
    return ::statfs(folderOf(path).constData(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

QString notRegularText()
{
    return QStringLiteral("Not a regular file");
}

} // namespace

AtomicFile::AtomicFile(const OutputTarget &target)
    : m_targetPath(target.path)
    , m_standardOutput(target.toStandardOutput)
{
    m_buffer.reserve(kBufferSize);
    if (m_standardOutput) {
        m_fd = STDOUT_FILENO;
        m_sharesBlocks = sharesBlocks(m_fd);
        return;
    }
    m_finalPath = pathBytes(target.path);
    resolveTarget();
    m_folder = folderOf(m_finalPath);
    if (target.namedTemporary || !openUnnamed())
        openNamed();
    m_sharesBlocks = sharesBlocks(m_fd);
    if (m_replacing) {
        struct stat status {};
        if (::stat(m_finalPath.constData(), &status) == 0) {
            // Only the owner (or root) may give the file away; otherwise it
            // stays ours, as with any new file.
            if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) [[maybe_unused]]
                const int ignored = ::fchown(m_fd, status.st_uid, status.st_gid);
            ::fchmod(m_fd, status.st_mode & 0777);
        }
    }
}

// Follows symbolic links to the file that is to be replaced, which may not
// exist yet, refusing what must not be replaced.
void AtomicFile::resolveTarget()
{
    if (m_finalPath.isEmpty())
        throw EFCreateError(m_targetPath, ENOENT);
    // Every system call would cut the name at a NUL and so replace another file.
    if (m_finalPath.contains('\0'))
        throw EFCreateError(m_targetPath, EINVAL);
    struct stat status {};
    for (int depth = 0;; ++depth) {
        if (depth > kMaxLinkDepth)
            throw EFCreateError(m_targetPath, ELOOP);
        if (::lstat(m_finalPath.constData(), &status) != 0) {
            if (errno != ENOENT)
                throw EFCreateError(m_targetPath, errno);
            return;
        }
        if (liesOnProc(m_finalPath))
            throw EFCreateError(m_targetPath, notRegularText());
        if (!S_ISLNK(status.st_mode))
            break;
        // The rule of the kernel's protected_symlinks, kept even where it is
        // off: in a sticky folder that everyone may write to, a link planted
        // by another user could aim a run as root at any file.
        struct stat folder {};
        if (::stat(folderOf(m_finalPath).constData(), &folder) == 0
            && (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0
            && status.st_uid != ::geteuid() && status.st_uid != folder.st_uid)
            throw EFCreateError(m_targetPath,
                                QStringLiteral("It is a symbolic link of another user in a "
                                               "sticky folder that everyone may write to; "
                                               "txtmerge does not follow it"));
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(m_finalPath.constData(), link.data(), PATH_MAX);
        if (length < 0)
            throw EFCreateError(m_targetPath, errno);
        if (length >= PATH_MAX)
            throw EFCreateError(m_targetPath, ENAMETOOLONG);
        link.resize(length);
        m_finalPath = link.startsWith('/') ? link : folderOf(m_finalPath) + '/' + link;
    }
    if (S_ISDIR(status.st_mode))
        throw EFCreateError(m_targetPath, EISDIR);
    // Renaming over a device or a FIFO would replace the node itself.
    if (!S_ISREG(status.st_mode))
        throw EFCreateError(m_targetPath, notRegularText());
    if (::access(m_finalPath.constData(), W_OK) != 0)
        throw EFCreateError(m_targetPath, errno);
    m_replacing = true;
}

// A file without a name vanishes with the process, however it ends. Returns
// false where the file system cannot make one (or /proc is missing, through
// which it gets its name): then a named file does the job.
bool AtomicFile::openUnnamed()
{
    // The mode before the umask, as for any new file.
    const int fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::access(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), F_OK) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void AtomicFile::takeHiddenName(const std::function<bool(const QByteArray &name)> &give)
{
    for (int attempt = 0; m_tempPath.isEmpty(); ++attempt) {
        const QByteArray name = hiddenNameIn(m_folder);
        m_registered.hold(name);
        if (give(name)) {
            m_tempPath = name;
        } else {
            const int error = errno;
            m_registered.release();
            if (error != EEXIST || attempt == 100)
                throwCreateError(error);
        }
    }
}

void AtomicFile::openNamed()
{
    takeHiddenName([this](const QByteArray &name) {
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return m_fd >= 0;
    });
}

// Gives the complete unnamed file a hidden name beside the target, from
// which it is renamed over the target like a named one.
void AtomicFile::nameUnnamed()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    takeHiddenName([&self](const QByteArray &name) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
               == 0;
    });
}

void AtomicFile::throwCreateError(int errorNumber) const
{
    // The target itself is writable, so the refusal is the folder's: say so,
    // or "Permission denied" sends the user to the wrong file.
    if (m_replacing && (errorNumber == EACCES || errorNumber == EPERM))
        throw EFCreateError(m_targetPath,
                            QStringLiteral("The folder \"%1\" does not allow new files; txtmerge "
                                           "replaces the output in one piece")
                                .arg(displayName(pathFromBytes(m_folder))));
    throw EFCreateError(m_targetPath, errorNumber);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0 && !m_standardOutput)
        ::close(m_fd);
    if (!m_committed && !m_tempPath.isEmpty())
        ::unlink(m_tempPath.constData());
}

void AtomicFile::write(QByteArrayView bytes)
{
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

void AtomicFile::writeAt(qint64 offset, QByteArrayView bytes)
{
    if (m_standardOutput)
        throw EWriteError(m_targetPath, ESPIPE);
    flushBuffer();
    const char *data = bytes.data();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t written = ::pwrite(m_fd, data, std::size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EWriteError(m_targetPath, written < 0 ? errno : ENOSPC);
        data += written;
        size -= written;
        offset += written;
    }
}

void AtomicFile::copyFrom(int fd, qint64 offset, qint64 length, const QString &sourcePath, Copy way)
{
    flushBuffer();
    if (way == Copy::Fastest)
        way = m_sharesBlocks ? Copy::ByKernel : Copy::ThroughMemory;
    off_t from = offset;
    while (length > 0 && way == Copy::ByKernel) {
        const ssize_t copied = ::copy_file_range(fd, &from, m_fd, nullptr,
                                                 std::size_t(std::min(length, kMostCopied)), 0);
        if (copied > 0) {
            length -= copied;
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
            throw EWriteError(m_targetPath, errno);
        // Refused, or the file cut short: through memory, which tells which.
        break;
    }
    QByteArray piece;
    while (length > 0) {
        piece.resize(qsizetype(std::min<qint64>(length, kCopyPiece)));
        const ssize_t got = ::pread(fd, piece.data(), std::size_t(piece.size()), from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EFOpenError(sourcePath, errno);
        // The file has lost bytes since they were checked.
        if (got == 0)
            throw EFOpenError(sourcePath, ENODATA);
        writeFully(piece.constData(), got);
        from += got;
        length -= got;
    }
}

void AtomicFile::commit()
{
    flushBuffer();
    if (m_standardOutput) {
        m_committed = true;
        return;
    }
    // A crash soon after the rename must find the new bytes, not an empty
    // file, in place of the old ones. A new output replaces nothing.
    if (m_replacing && ::fsync(m_fd) != 0)
        throw EWriteError(m_targetPath, errno);
    if (m_tempPath.isEmpty())
        nameUnnamed();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throw EWriteError(m_targetPath, errno);
    if (::rename(m_tempPath.constData(), m_finalPath.constData()) != 0)
        throw EFCreateError(m_targetPath, errno);
    m_committed = true;
    m_registered.release();
    if (m_replacing) {
        const int folder = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Some file systems cannot sync a folder (EINVAL); only a failed
        // disk is worth a failure here.
        if (folder >= 0) {
            const bool failed = ::fsync(folder) != 0 && errno == EIO;
            ::close(folder);
            if (failed)
                throw EWriteError(m_targetPath, EIO);
        }
    }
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
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EWriteError(m_targetPath, written < 0 ? errno : ENOSPC);
        data += written;
        size -= written;
    }
}
