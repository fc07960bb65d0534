/*
 * Checks IniFile against the file system. The cases are refused writes in a folder that admits no
 * new entries or on a file that cannot be read, a path through a regular file, a folder or a pipe
 * in the file's place, the mode and symbolic link kept across replacements, and files of binary
 * bytes, very long lines or a hundred megabytes. Each test sets up modes and files with POSIX
 * calls, then checks both what the IniFile calls return and the bytes left on disk. Permission
 * tests run their checks through asUnprivileged and skip when it reports Unavailable or
 * Unreachable.
 */
#include "IniHelper/IniFile.h"
#include "IniTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// How the settings file meets the disk: replacing it whole, refusals of the
// system, and files that are no settings files at all.
class IniFileStorageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Config.ini"));
    IniFile ini{path};
    const QString main = QStringLiteral("Main");
    const QString key = QStringLiteral("Key");

    // Hidden and system entries are listed too, so a leftover temporary file whose name starts
    // with a dot still shows.
    QStringList folderEntries() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(IniFileStorageTest, unwritableFolderRefusesWritesAndKeepsTheFormerFile)
{
    const QByteArray former("; mine\r\n[Main]\r\nKey=1\r\n");
    writeBytes(path, former);
    const FolderModeRestorer restorer(dir.path(), 0700);
    // The folder admits no new entries while the file itself stays writable. The expected refusals
    // therefore show that writes need to create something in the folder.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);

    // File modes do not bind a privileged user, so the checks run through asUnprivileged. The
    // lambda is true only when all four checks hold.
    const Unprivileged result = asUnprivileged(path, [&] {
        return !ini.writeString(main, key, QStringLiteral("2"))
               && !ini.writeBool(main, QStringLiteral("New"), true)
               && !ini.writeInteger(QStringLiteral("Other"), key, 5)
               && ini.readString(main, key, QString()) == QStringLiteral("1");
    });
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, path);
    EXPECT_EQ(result, Unprivileged::Passed);
    // The refused writes left the file byte for byte as it was.
    EXPECT_EQ(readBytes(path), former);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Config.ini")})
        << "no temporary file left";
}

TEST_F(IniFileStorageTest, unreadableFileGivesDefaultsAndRefusesWrites)
{
    const QByteArray former("[Main]\r\nKey=1\r\n");
    writeBytes(path, former);
    const FolderModeRestorer restorer(dir.path(), 0700);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // Mode 0 makes the file unreadable even to its owner, while the folder stays writable.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);

    const Unprivileged result = asUnprivileged(path, [&] {
        // The write is expected to be refused even though the folder would allow a new file.
        return ini.readString(main, key, QStringLiteral("d")) == QStringLiteral("d")
               && ini.readInteger(main, key, 7) == 7
               && !ini.writeString(main, key, QStringLiteral("2"));
    });
    // Readable again, so that we can look at it as its owner.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, path);
    EXPECT_EQ(result, Unprivileged::Passed);
    EXPECT_EQ(readBytes(path), former);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Config.ini")});
}

TEST_F(IniFileStorageTest, folderUnderARegularFileRefusesWritesAndReadsDefaults)
{
    const QString file = dir.filePath(QStringLiteral("txtmerge"));
    writeBytes(file, "not a folder");
    // The path leads through a regular file, so nothing can be opened or created at it. Read and
    // write are both called on a const IniFile here.
    const IniFile beyond(file + QStringLiteral("/Config.ini"));
    EXPECT_EQ(beyond.readString(main, key, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(beyond.writeString(main, key, QStringLiteral("1")));
    EXPECT_FALSE(beyond.writeBool(main, key, true));
    // The regular file in the way is left untouched.
    EXPECT_EQ(readBytes(file), QByteArray("not a folder"));
}

TEST_F(IniFileStorageTest, folderInPlaceOfTheFileGivesDefaultsAndRefusesWrites)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Config.ini")));
    EXPECT_EQ(ini.readString(main, key, QStringLiteral("d")), QStringLiteral("d"));
    // readBool hands back its default when a folder stands at the path.
    EXPECT_TRUE(ini.readBool(main, key, true));
    EXPECT_FALSE(ini.writeString(main, key, QStringLiteral("1")));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFileStorageTest, pipeInPlaceOfTheFileIsNeitherReadNorReplaced)
{
    // Opening a pipe for reading waits for a writer, so this test would hang if the read opened
    // it.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_EQ(ini.readString(main, key, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.writeString(main, key, QStringLiteral("1")));
    // No regular file has taken the pipe's place.
    EXPECT_FALSE(QFileInfo(path).isFile());
}

TEST_F(IniFileStorageTest, replacingKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    writeBytes(path, "[Main]\r\nKey=1\r\n");
    // 0640 differs from what umask 022 gives a new file, so keeping it shows that the mode is
    // carried over.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ini.writeInteger(main, key, i));

    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Three replacements left no extra entry in the folder.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Config.ini")});
}

TEST_F(IniFileStorageTest, newFileGetsTheUsualPermissions)
{
    // The umask is restored right after the write and before any ASSERT can return, so later tests
    // see the former mask.
    const mode_t mask = umask(022);
    const bool written = ini.writeBool(main, key, true);
    umask(mask);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // Under umask 022, the new file must come out readable by all and writable by its owner only.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(IniFileStorageTest, symbolicLinkStaysAndItsTargetIsUpdated)
{
    const QString target = dir.filePath(QStringLiteral("real.ini"));
    writeBytes(target, "[Main]\r\nKey=1\r\n");
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(ini.writeString(main, key, QStringLiteral("2")));
    // Renaming a new file onto the path would turn the link into a regular file. Instead the link
    // stays and its target gets the new line.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("[Main]\r\nKey=2\r\n"));
}

TEST_F(IniFileStorageTest, binaryGarbageIsKeptAndTheSectionAddedAtItsEnd)
{
    QByteArray garbage(64 * 1024, Qt::Uninitialized);
    // A fixed seed makes the garbage the same in every run.
    QRandomGenerator random(20240613);
    for (char &byte : garbage) {
        byte = static_cast<char>(random.bounded(256));
        // With no '[' in it, no part of the garbage can read as a section line.
        if (byte == '[')
            byte = ']';
    }
    // An 'x' comes last, so the file never ends in a line break, and the writer then adds CRLF
    // before the new section.
    garbage.append('x');
    writeBytes(path, garbage);
    EXPECT_EQ(ini.readString(main, key, QStringLiteral("d")), QStringLiteral("d"));
    ASSERT_TRUE(ini.writeInteger(main, key, 3));
    EXPECT_EQ(readBytes(path), garbage + "\r\n[Main]\r\nKey=3\r\n");
    EXPECT_EQ(ini.readInteger(main, key, 0), 3);
}

TEST_F(IniFileStorageTest, veryLongLinesAreKept)
{
    const QByteArray longLine(4 * 1024 * 1024, 'z');
    const QByteArray before = longLine + "\r\n[Main]\r\nLong=" + longLine + "\r\nKey=1\r\n";
    writeBytes(path, before);
    // The read gives only the first 2047 characters of the value.
    EXPECT_EQ(ini.readString(main, QStringLiteral("Long"), QString()), QString(2047, u'z'));
    ASSERT_TRUE(ini.writeInteger(main, key, 2));
    // Both 4 MiB lines are written back whole.
    EXPECT_EQ(readBytes(path), longLine + "\r\n[Main]\r\nLong=" + longLine + "\r\nKey=2\r\n");
}

TEST_F(IniFileStorageTest, hundredMegabyteFileIsReadAndKeptWhole)
{
    QByteArray before = "[Other]\r\n";
    // Each filler line is 7 + 91 + 2 = 100 bytes.
    const QByteArray filler = "Filler=" + QByteArray(91, 'f') + "\r\n";
    // The array is reserved once so the loop appends without regrowing. Starting from 9 bytes,
    // 1048576 fillers bring it to 104857609 bytes, just past 100 MiB.
    before.reserve(100 * 1024 * 1024 + 64);
    while (before.size() < 100 * 1024 * 1024)
        before += filler;
    before += "[Main]\r\nKey=5\r\n";
    writeBytes(path, before);

    EXPECT_EQ(ini.readInteger(main, key, 0), 5);
    ASSERT_TRUE(ini.writeInteger(main, key, 6));
    // The '5' stands third from the end, before CR LF, so the expected file is the input with only
    // that byte changed.
    before[before.size() - 3] = '6';
    // EXPECT_TRUE of == keeps a failure from printing two 100 MB arrays, as EXPECT_EQ would.
    EXPECT_TRUE(readBytes(path) == before) << "the file differs beyond the key line";
}

} // namespace
