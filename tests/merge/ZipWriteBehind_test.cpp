/*
 * Tests an archive writer whose writes run on a second thread: entries land in the order given and
 * their CRC-32 sums are reported, while a refused write surfaces as EWriteError and leaves the old
 * file untouched.
 */
#include "merge/base/Exceptions.h"
#include "merge/book/ZipWriteBehind.h"
#include "support/ChildProcess.h"
#include "support/EpubReading.h"
#include "support/Files.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <csignal>
#include <sys/resource.h>

namespace {

class ZipWriteBehindTest : public ::testing::Test {
protected:
    QString target() const { return m_dir.filePath(QStringLiteral("book.zip")); }
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Each piece is 4096 bytes of a single letter, cycling from 'a' to 'z', so piece 26 repeats
    // piece 0.
    static QByteArray piece(int i) { return QByteArray(4096, char('a' + i % 26)); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZipWriteBehindTest, writesTheEntriesInOrderAndGivesTheirSums)
{
    ZipWriteBehind zip(target(), QDateTime::currentDateTime());
    zip.addEntry("first", ZipMethod::Stored, "stored");
    QByteArray whole;
    zip.beginEntry("second", ZipMethod::Uncompressed);
    for (int i = 0; i < 100; ++i) {
        QByteArray bytes = zip.spareBuffer();
        bytes = piece(i);
        whole += bytes;
        zip.write(std::move(bytes));
    }
    zip.endEntry();
    // The sum is zlib's crc32 started from 0, the value a zip entry records.
    const auto sum = [](const QByteArray &bytes) {
        return quint32(
            crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    };
    EXPECT_EQ(zip.entryCrcs(), QList<quint32>({sum("stored"), sum(whole)}));
    zip.commit();
    // Per ZipEntry, method 0 is stored and 8 is deflated.
    EXPECT_EQ(zipEntries(target()),
              QList<ZipEntry>({{"first", "stored", 0}, {"second", whole, 8}}));
}

// The writer thread's failure comes out of a later call or of commit(), and
// the old file stays.
TEST_F(ZipWriteBehindTest, aRefusedWriteFailsTheArchiveAndKeepsTheOldFile)
{
    writeAll(target(), "old bytes");
    // The file-size limit is set in a child so that it never reaches the test process.
    const int code = inChild([&]() {
        // With SIGXFSZ ignored, a write past the limit fails with an error rather than killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 200 pieces of 4096 bytes make 819200 bytes, far past 65536, so some write must be
        // refused.
        const rlimit limit{65536, 65536};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        try {
            ZipWriteBehind zip(target(), QDateTime::currentDateTime());
            zip.beginEntry("page", ZipMethod::Uncompressed);
            for (int i = 0; i < 200; ++i)
                zip.write(piece(i));
            zip.endEntry();
            zip.commit();
        } catch (const EWriteError &) {
            return 42;
        } catch (...) {
            return 3;
        }
        return 1;
    });
    // 42 only comes from EWriteError; 1 means nothing failed, 2 that the limit could not be set,
    // and 3 any other exception.
    EXPECT_EQ(code, 42);
    EXPECT_EQ(readAll(target()), QByteArray("old bytes"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("book.zip")});
}
