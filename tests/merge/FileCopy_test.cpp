// Parts of a file copied into an AtomicFile, by the kernel or through
// memory: the same bytes either way, in order with what is written around
// them, and the same failures.
#include "merge/base/Exceptions.h"
#include "merge/disk/AtomicFile.h"
#include "merge/disk/InputFile.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Copy = AtomicFile::Copy;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Bytes that differ from place to place, so that a part copied from the
// wrong place or twice shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint32_t seed = 11;
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

class FileCopyTest : public ::testing::TestWithParam<Copy> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile file(source());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(m_bytes), m_bytes.size());
    }

    QString source() const { return m_dir.filePath(QStringLiteral("source")); }
    QString target() const { return m_dir.filePath(QStringLiteral("out.txt")); }

    QTemporaryDir m_dir;
    const QByteArray m_bytes = pattern((qsizetype(3) << 20) + 5);
};

TEST_P(FileCopyTest, partsComeOutInOrderWithTheWritesAroundThem)
{
    const InputFile input(source());
    {
        AtomicFile file(target());
        file.write("head");
        file.copyFrom(input.descriptor(), 0, 0, input.path(), GetParam());
        file.copyFrom(input.descriptor(), 7, 1, input.path(), GetParam());
        file.write("mid");
        file.copyFrom(input.descriptor(), 1, m_bytes.size() - 1, input.path(), GetParam());
        file.copyFrom(input.descriptor(), 100, 200'000, input.path(), GetParam());
        file.commit();
    }
    EXPECT_TRUE(readAll(target())
                == "head" + m_bytes.sliced(7, 1) + "mid" + m_bytes.sliced(1)
                       + m_bytes.sliced(100, 200'000));
}

// Bytes the file no longer has (it was cut short since it was checked) fail
// the copy instead of leaving them out.
TEST_P(FileCopyTest, partBeyondTheEndIsAnOpenErrorAndTheTargetStays)
{
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const InputFile input(source());
    try {
        AtomicFile file(target());
        file.copyFrom(input.descriptor(), m_bytes.size() - 10, 20, input.path(), GetParam());
        FAIL() << "no failure";
    } catch (const EFOpenError &failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("source"))) << failure.what();
    }
    EXPECT_EQ(readAll(target()), QByteArray("old"));
}

// Where the kernel will not copy into the output (standard output opened
// for appending), the bytes go through memory, the same.
TEST_P(FileCopyTest, outputTheKernelWillNotCopyIntoGetsTheSameBytes)
{
    const QByteArray appended = QFile::encodeName(m_dir.filePath(QStringLiteral("appended")));
    const QString path = source();
    const Copy way = GetParam();
    const int code = inChild([&]() {
        const int fd = ::open(appended.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
            return 2;
        try {
            const InputFile input(path);
            AtomicFile file(OutputTarget::standardOutput());
            file.write("head");
            file.copyFrom(input.descriptor(), 5, input.size() - 5, input.path(), way);
            file.commit();
        } catch (...) {
            return 3;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(readAll(QFile::decodeName(appended)) == "head" + m_bytes.sliced(5));
}

// A full disk (here a limit on file size) during the copy is a write
// error, and the old file stays.
TEST_P(FileCopyTest, refusedCopyIsAWriteErrorAndKeepsTheOldFile)
{
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString path = source(), out = target();
    const Copy way = GetParam();
    const int code = inChild([&]() {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        try {
            const InputFile input(path);
            AtomicFile file(out);
            file.copyFrom(input.descriptor(), 0, input.size(), input.path(), way);
            file.commit();
        } catch (const EWriteError &failure) {
            return failure.message() == QStringLiteral("Stream write error") ? 42 : 3;
        } catch (...) {
            return 4;
        }
        return 1;
    });
    EXPECT_EQ(code, 42);
    EXPECT_EQ(readAll(target()), QByteArray("old"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("out.txt"), QStringLiteral("source")}));
}

std::string wayName(const ::testing::TestParamInfo<Copy> &info)
{
    const char *const names[] = {"Fastest", "ByKernel", "ThroughMemory"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, FileCopyTest,
                         ::testing::Values(Copy::Fastest, Copy::ByKernel, Copy::ThroughMemory),
                         wayName);

} // namespace
