#include "merge/base/Exceptions.h"
#include "merge/run/WriteBehindFile.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <sys/resource.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entriesOf(const QTemporaryDir &dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Bytes that differ from place to place, so that a piece written twice, left
// out or out of order shows.
QByteArray pattern(qsizetype size, std::uint32_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// A file in folder that holds bytes, open for a copy.
std::shared_ptr<const InputFile> inputFile(const QTemporaryDir &folder, const QByteArray &bytes)
{
    const QString path = folder.filePath(QString::number(qHash(bytes)));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    file.close();
    return std::make_shared<const InputFile>(path);
}

class WriteBehindFileTest : public ::testing::Test {
protected:
    QString target() const { return m_dir.filePath(QStringLiteral("out.txt")); }

    QTemporaryDir m_dir;
};

TEST_F(WriteBehindFileTest, copiedAndSharedPiecesComeOutInTheOrderWritten)
{
    // Small copies that fill blocks, shared slices alone and beyond what the
    // writer may lag behind, a shared array changed after it was given, and
    // parts of files.
    QByteArray expected;
    QTemporaryDir inputs;
    ASSERT_TRUE(inputs.isValid());
    {
        WriteBehindFile file(target());
        std::uint32_t seed = 1;
        for (const qsizetype size :
             {qsizetype(0), qsizetype(1), qsizetype(700'000), qsizetype(3), qsizetype(1) << 20,
              qsizetype(400'000), qsizetype(17) << 20, qsizetype(5), qsizetype(2'000'001)}) {
            QByteArray owner = pattern(size + 10, ++seed);
            const QByteArrayView slice = QByteArrayView(owner).sliced(5, size);
            expected += slice;
            if (seed % 3 == 0)
                file.copyFrom(inputFile(inputs, owner), 5, size);
            else if (seed % 2)
                file.write(slice);
            else
                file.write(owner, slice);
            owner.fill('!');
        }
        for (int i = 0; i < 3000; ++i) {
            const QByteArray small = pattern(i % 977, ++seed);
            expected += small;
            file.write(small);
        }
        file.commit();
    }
    EXPECT_TRUE(readAll(target()) == expected);
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
}

TEST_F(WriteBehindFileTest, withoutCommitTheTargetStaysAndNoTemporaryFileIsLeft)
{
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
    old.close();
    {
        WriteBehindFile file(target());
        const QByteArray big = pattern(qsizetype(40) << 20, 7);
        file.write(big, big);
        file.write("tail");
    }
    EXPECT_EQ(readAll(target()), QByteArray("old bytes"));
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
}

// The kernel refuses the writes (a file-size limit, as a full disk would):
// the failure, met on the second thread, reaches the caller as EWriteError by
// a later write or by commit, and the old file stays.
TEST_F(WriteBehindFileTest, refusedWriteIsReportedAndKeepsTheOldFile)
{
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
    old.close();
    const QString path = target();
    QTemporaryDir inputs;
    ASSERT_TRUE(inputs.isValid());
    const QByteArray piece = pattern(300'000, 3);
    const std::shared_ptr<const InputFile> input = inputFile(inputs, piece);
    enum class Way { Copied, Shared, FromFile };
    for (const Way way : {Way::Copied, Way::Shared, Way::FromFile}) {
        const int code = inChild([&]() {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{65536, 65536};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            try {
                WriteBehindFile file(path);
                for (int i = 0; i < 200; ++i) {
                    if (way == Way::Shared)
                        file.write(piece, piece);
                    else if (way == Way::FromFile)
                        file.copyFrom(input, 0, piece.size());
                    else
                        file.write(piece);
                }
                file.commit();
            } catch (const EWriteError &failure) {
                return failure.message() == QStringLiteral("Stream write error") ? 42 : 3;
            } catch (...) {
                return 4;
            }
            return 1;
        });
        EXPECT_EQ(code, 42) << "way " << int(way);
        EXPECT_EQ(readAll(target()), QByteArray("old bytes"));
        EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
    }
}

} // namespace
