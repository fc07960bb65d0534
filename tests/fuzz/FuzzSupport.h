#pragma once

// What the fuzz targets share: a check that aborts (so that libFuzzer keeps
// the input), a scratch folder for the targets that need real files, and
// small reference rules written independently of the code under test.

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailed(#condition, __FILE__, __LINE__);                                            \
    } while (false)

[[noreturn]] inline void fuzzFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "property violated: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

// A folder of our own, removed at exit: in shared memory where there is
// some, since writing the settings file syncs it to the disk every time.
inline const QString &scratchFolder()
{
    struct Folder {
        QString path;
        Folder()
        {
            const QString shared = QStringLiteral("/dev/shm");
            const QFileInfo sharedInfo(shared);
            const QString base =
                sharedInfo.isDir() && sharedInfo.isWritable() ? shared : QDir::tempPath();
            QByteArray name = QFile::encodeName(base) + "/txtmerge-fuzz-XXXXXX";
            if (!::mkdtemp(name.data()))
                fuzzFailed("mkdtemp", __FILE__, __LINE__);
            path = QFile::decodeName(name);
        }
        ~Folder() { QDir(path).removeRecursively(); }
    };
    static const Folder folder;
    return folder.path;
}

inline void writeWholeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

inline QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A regular file in memory whose /proc path reads like a file on disk, for
// targets that go through the file-reading code many thousand times a second.
class MemoryFile {
public:
    explicit MemoryFile(QByteArrayView bytes)
        : m_fd(::memfd_create("txtmerge-fuzz", MFD_CLOEXEC))
    {
        FUZZ_CHECK(m_fd >= 0);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(m_fd, bytes.data() + done, size_t(bytes.size() - done));
            FUZZ_CHECK(written > 0);
            done += written;
        }
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    QString path() const { return QStringLiteral("/proc/self/fd/") + QString::number(m_fd); }

private:
    int m_fd;
};

// UTF-16 code units taken two bytes at a time, low byte first.
inline QString unitsOf(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    return text;
}

inline bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return true;
    }
    return false;
}

inline bool hasLineBreakOrNul(QStringView text)
{
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    return false;
}

// The reading rule for lines, step by step as written for users: a line runs
// to the next CR, LF or NUL; a CR is stepped over and then an LF after it; a
// lone LF is stepped over; NUL or the end stops.
inline QStringList referenceLines(QStringView text)
{
    QStringList lines;
    qsizetype i = 0;
    while (i < text.size() && text[i] != u'\0') {
        const qsizetype start = i;
        while (i < text.size() && text[i] != u'\r' && text[i] != u'\n' && text[i] != u'\0')
            ++i;
        lines.append(text.sliced(start, i - start).toString());
        if (i < text.size() && text[i] == u'\r') {
            ++i;
            if (i < text.size() && text[i] == u'\n')
                ++i;
        } else if (i < text.size() && text[i] == u'\n') {
            ++i;
        }
    }
    return lines;
}

// UTF-8 of text, an unpaired surrogate written as U+FFFD.
inline QByteArray referenceUtf8(QStringView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
