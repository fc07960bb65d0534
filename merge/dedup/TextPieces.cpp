#include "merge/dedup/TextPieces.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"
#include "merge/text/Codec.h"
#include "merge/text/Utf.h"

#include <QByteArray>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file open for reading, refused as readFileBytes refuses it.
class OpenFile {
public:
    explicit OpenFile(const QString &path)
        : m_path(path)
    {
        const QByteArray name = pathBytes(path);
        if (name.contains('\0'))
            throw EFOpenError(path, ENOENT);
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            throw EFOpenError(path, errno);
        struct stat status {};
        const int error = ::fstat(m_fd, &status) != 0 ? errno
                          : S_ISDIR(status.st_mode)   ? EISDIR
                          : !S_ISREG(status.st_mode)  ? EINVAL
                                                      : 0;
        if (error != 0) {
            ::close(m_fd);
            throw EFOpenError(path, error);
        }
    }
    ~OpenFile() { ::close(m_fd); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // Appends up to size bytes read at offset to bytes; returns how many
    // (0 at the end).
    qsizetype readAt(qint64 offset, qsizetype size, QByteArray &bytes) const
    {
        const qsizetype before = bytes.size();
        bytes.resize(before + size);
        for (;;) {
            const ssize_t got = ::pread(m_fd, bytes.data() + before, std::size_t(size), offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw EFOpenError(m_path, errno);
            bytes.resize(before + got);
            return got;
        }
    }

private:
    QString m_path;
    int m_fd = -1;
};

bool isUtf16(const Codec &codec)
{
    return codec.encoding() == Encoding::Unicode || codec.encoding() == Encoding::UnicodeBigEndian;
}

// The unit at i (of two-byte units when wide).
char16_t unitAt(QByteArrayView bytes, qsizetype i, bool wide, bool bigEndian)
{
    if (!wide)
        return uchar(bytes[i]);
    const uchar a = uchar(bytes[2 * i]), b = uchar(bytes[2 * i + 1]);
    return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
}

// Bytes of a piece that end just after a line break whose whole break is
// known (a CR as the last unit might yet have its LF in the next piece); 0
// when there is none.
qsizetype cutAfterBreak(QByteArrayView bytes, bool wide, bool bigEndian)
{
    const qsizetype unit = wide ? 2 : 1;
    const qsizetype units = bytes.size() / unit;
    for (qsizetype i = units - 2; i >= 0; --i) {
        const char16_t c = unitAt(bytes, i, wide, bigEndian);
        if (c == u'\n')
            return (i + 1) * unit;
        if (c == u'\r')
            return (unitAt(bytes, i + 1, wide, bigEndian) == u'\n' ? i + 2 : i + 1) * unit;
    }
    return 0;
}

} // namespace

bool readsInPieces(const Codec &codec)
{
    return isUtf16(codec) || codec.encoding() == Encoding::Utf8;
}

bool readTextInPieces(const QString &path, const Codec &codec, std::size_t pieceBytes,
                      qint64 &bytesRead, const std::function<bool(QStringView)> &take,
                      qsizetype *invalidBytes)
{
    const OpenFile file(path);
    const auto piece = qsizetype(std::max<std::size_t>(pieceBytes, 64));
    const bool wide = isUtf16(codec);
    const bool bigEndian = codec.encoding() == Encoding::UnicodeBigEndian;
    QByteArray bytes;
    file.readAt(0, codec.bom().size(), bytes);
    const qint64 start = bytes.startsWith(codec.bom()) ? codec.bom().size() : 0;
    bytesRead += bytes.size();

    bytes.clear();
    qint64 offset = start;
    for (;;) {
        const qsizetype got = file.readAt(offset, piece, bytes);
        offset += got;
        bytesRead += got;
        const qsizetype cut = got == 0 ? bytes.size() : cutAfterBreak(bytes, wide, bigEndian);
        if (cut > 0) {
            const QByteArrayView done = QByteArrayView(bytes).first(cut);
            qsizetype invalid = 0;
            const QString text = wide ? decodeUtf16(done, bigEndian) : decodeUtf8(done, &invalid);
            if (invalidBytes)
                *invalidBytes += invalid;
            const qsizetype nul = text.indexOf(QChar(0));
            if (!take(nul < 0 ? QStringView(text) : QStringView(text).first(nul)))
                return false;
            if (nul >= 0)
                return true;
            bytes.remove(0, cut);
        }
        if (got == 0)
            return true;
    }
}
