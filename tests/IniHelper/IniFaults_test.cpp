// The settings file when things go wrong around it: the program killed while
// it writes, another program replacing the file between two writes.

#include "IniHelper/IniFile.h"
#include "IniTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Members are initialised in declaration order: dir comes before path, which names a file in it,
// and path comes before ini, which is bound to that path.
class IniFaultTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Config.ini"));
    IniFile ini{path};
    const QString main = QStringLiteral("Main");
    const QString folderKey = QStringLiteral("LastFolder");
};

// The file as it is after the value was written into the key's line.
QByteArray withFolder(const QByteArray &value)
{
    QByteArray notes;
    // Twenty thousand note lines make each version about a megabyte, so a write lasts long enough
    // for the kill to fall inside one.
    for (int i = 0; i < 20000; ++i)
        notes += "; a note of the user's, kept by every write " + QByteArray::number(i) + "\r\n";
    // The Encoding line after LastFolder shows that the rest of the file outlives each write.
    return notes + "[Main]\r\nKeepOnTop=0\r\nLastFolder=" + value + "\r\nEncoding=4\r\n";
}

TEST_F(IniFaultTest, killedWhileWritingLeavesOneWholeVersion)
{
    // The values differ in length, so a half-written file would match none of the versions.
    const QList<QByteArray> values{"/home/user/out", "/srv/data/a much longer folder name", "D:\\"};
    QList<QByteArray> versions;
    for (const QByteArray &value : values)
        versions.append(withFolder(value));
    // The file starts as values[0]. The child then writes values[1], values[2], values[0] and so
    // on, so every write is a change.
    writeBytes(path, versions[0]);

    for (int round = 0; round < 10; ++round) {
        int ready[2];
        // The child sends one byte over this pipe after each finished write.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        // The child loops until it is killed. _exit leaves without running the exit handlers of
        // the test process it was copied from, and codes 3 and 4 end the loop early on a failed
        // write or send.
        if (child == 0) {
            ::close(ready[0]);
            for (int i = 1;; ++i) {
                if (!ini.writeString(main, folderKey, QString::fromUtf8(values[i % 3])))
                    ::_exit(3);
                if (::write(ready[1], "w", 1) != 1)
                    ::_exit(4);
            }
        }
        ::close(ready[1]);
        // Let it finish a write or two, then kill it somewhere in the next.
        const int writes = 1 + QRandomGenerator::global()->bounded(2);
        char byte = 0;
        int done = 0;
        // The parent has closed its write end, so read returns 0 once the child is gone instead of
        // waiting forever; done then falls short of writes.
        while (done < writes && ::read(ready[0], &byte, 1) == 1)
            ++done;
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(5000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        EXPECT_EQ(done, writes);

        const QByteArray now = readBytes(path);
        // The file must be exactly one of the three versions, never a mix of two or a cut one.
        EXPECT_TRUE(versions.contains(now)) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_TRUE(values.contains(ini.readString(main, folderKey, QString()).toUtf8()));
        EXPECT_EQ(ini.readInteger(main, QStringLiteral("Encoding"), -1), 4);
    }
    // What a killed writer left behind does not stop the next write.
    ASSERT_TRUE(ini.writeString(main, folderKey, QStringLiteral("/after")));
    // The file is compared whole, so the notes and the Encoding line must be kept around the new
    // value.
    EXPECT_EQ(readBytes(path), withFolder("/after"));
}

TEST_F(IniFaultTest, fileReplacedBetweenTwoWritesKeepsTheNewFilesLines)
{
    ASSERT_TRUE(ini.writeString(main, folderKey, QStringLiteral("/first")));
    ASSERT_TRUE(ini.writeBool(main, QStringLiteral("KeepOnTop"), true));

    // Another program puts a file of its own in place, as editors do.
    const QString other = dir.filePath(QStringLiteral("edited"));
    writeBytes(other, "; edited by hand\n[main]\nlastfolder=/by hand\nEncoding=2\n");
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));

    // The read sees the new file and matches [main] and lastfolder without regard to case.
    EXPECT_EQ(ini.readString(main, folderKey, QString()), QStringLiteral("/by hand"));
    ASSERT_TRUE(ini.writeBool(main, QStringLiteral("AddBlankLine"), false));
    // The new key follows the section's last key line and ends in CRLF, while the file's LF lines
    // stay as they were.
    EXPECT_EQ(readBytes(path), QByteArray("; edited by hand\n[main]\nlastfolder=/by hand\n"
                                          "Encoding=2\nAddBlankLine=0\r\n"));
    // KeepOnTop read with both defaults gives each default back, which shows the key is absent.
    EXPECT_TRUE(ini.readBool(main, QStringLiteral("KeepOnTop"), true));
    EXPECT_FALSE(ini.readBool(main, QStringLiteral("KeepOnTop"), false))
        << "the replaced file's lines are gone, none comes back";
}

TEST_F(IniFaultTest, fileEmptiedBetweenTwoWritesGetsOnlyTheNewLine)
{
    ASSERT_TRUE(ini.writeString(main, folderKey, QStringLiteral("/first")));
    writeBytes(path, QByteArray());
    // The emptied file holds no LastFolder, so the default comes back rather than /first.
    EXPECT_EQ(ini.readString(main, folderKey, QStringLiteral("D:\\")), QStringLiteral("D:\\"));
    ASSERT_TRUE(ini.writeInteger(main, QStringLiteral("Encoding"), 5));
    // Only the section and the written key appear; nothing of the earlier /first write returns.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nEncoding=5\r\n"));
}

} // namespace
