/*
 * Checks the global settings accessors against the real Config.ini in the test executable's
 * folder. Two plain tests compare SettingsPath and SettingsPathBeside with expected strings. A
 * fixture removes that file before and after each of its tests, so each one starts with no file.
 * One fixture test follows a first start through several writes and checks the exact bytes on
 * disk. The other, run only as root, has an unprivileged user try to change the file and checks
 * that every write fails while reads still return the earlier values.
 */
#include "IniHelper/IniHelper.h"
#include "IniHelper/SettingsLocation.h"
#include "IniTestSupport.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(SettingsPathTest, isConfigIniInTheExecutablesFolder)
{
    EXPECT_EQ(SettingsPath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/Config.ini"));
    // On Linux /proc/self/exe links to the running executable, so building the path from that link
    // must agree with the application-folder route.
    EXPECT_EQ(SettingsPathBeside(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))),
              SettingsPath());
}

TEST(SettingsPathTest, cutsTheExecutablePathAfterItsLastSlash)
{
    // Only the last slash counts: spaces stay, "/txtmerge" gives "/Config.ini", and a backslash is
    // an ordinary character rather than a separator.
    EXPECT_EQ(SettingsPathBeside(QStringLiteral("/opt/txt merge/bin/txtmerge")),
              QStringLiteral("/opt/txt merge/bin/Config.ini"));
    EXPECT_EQ(SettingsPathBeside(QStringLiteral("/txtmerge")), QStringLiteral("/Config.ini"));
    EXPECT_EQ(SettingsPathBeside(QStringLiteral("/opt/a\\b/txtmerge")),
              QStringLiteral("/opt/a\\b/Config.ini"));
}

// The tests that use the real settings file beside the test executable, whose
// folder we may write; every other test works on files of its own.
class RealSettingsFileTest : public ::testing::Test {
protected:
    // Removing the file at both ends stops a file left by an earlier or failed run from changing
    // what the reads below see.
    void SetUp() override { QFile::remove(path); }
    void TearDown() override { QFile::remove(path); }

    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Config.ini");
    const QString main = QStringLiteral("Main");
};

TEST_F(RealSettingsFileTest, accessorsKeepTheOptionsInConfigIniBesideTheExecutable)
{
    // First start: the window's defaults, and no file made by reading.
    EXPECT_EQ(ReadIniString(main, QStringLiteral("LastFolder"), QStringLiteral("D:\\")),
              QStringLiteral("D:\\"));
    EXPECT_TRUE(ReadIniBool(main, QStringLiteral("KeepOnTop"), true));
    EXPECT_TRUE(ReadIniBool(main, QStringLiteral("AddFileName"), true));
    EXPECT_TRUE(ReadIniBool(main, QStringLiteral("AddBlankLine"), true));
    EXPECT_TRUE(ReadIniBool(main, QStringLiteral("DeleteRepeat"), true));
    EXPECT_EQ(ReadIniInteger(main, QStringLiteral("Encoding"), 0), 0);
    EXPECT_FALSE(QFileInfo::exists(path));

    EXPECT_TRUE(WriteIniBool(main, QStringLiteral("KeepOnTop"), true));
    // The first write creates the file with a [Main] section and CRLF line ends, with true stored
    // as 1.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nKeepOnTop=1\r\n"));

    EXPECT_TRUE(WriteIniBool(main, QStringLiteral("AddFileName"), false));
    EXPECT_TRUE(WriteIniInteger(main, QStringLiteral("Encoding"), -1));
    EXPECT_TRUE(
        WriteIniString(main, QStringLiteral("LastFolder"), QStringLiteral("/home/\u4E2D/")));
    EXPECT_TRUE(WriteIniBool(main, QStringLiteral("KeepOnTop"), false));
    // Rewriting KeepOnTop changes its value in place, while new keys are appended in the order
    // written; -1 is stored in decimal and the non-ASCII folder as UTF-8 bytes.
    EXPECT_EQ(readBytes(path),
              QByteArray("[Main]\r\nKeepOnTop=0\r\nAddFileName=0\r\nEncoding=-1\r\n"
                         "LastFolder=/home/\xE4\xB8\xAD/\r\n"));

    EXPECT_FALSE(ReadIniBool(main, QStringLiteral("KeepOnTop"), true));
    EXPECT_FALSE(ReadIniBool(main, QStringLiteral("AddFileName"), true));
    EXPECT_TRUE(ReadIniBool(main, QStringLiteral("DeleteRepeat"), true));
    EXPECT_EQ(ReadIniInteger(main, QStringLiteral("Encoding"), 0), -1);
    EXPECT_EQ(ReadIniString(main, QStringLiteral("LastFolder"), QStringLiteral("D:\\")),
              QStringLiteral("/home/\u4E2D/"));
}

// With the executable's folder closed to writing, every write is refused
// without a word and the next start finds the former values. Root may write
// anywhere, so the test looks as the user nobody.
TEST_F(RealSettingsFileTest, closedFolderRefusesWritesAndKeepsTheFormerOptions)
{
    const QFileInfo folder(QCoreApplication::applicationDirPath());
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to close the executable's folder to another user without "
                        "changing its mode";
    // Skipped when the unprivileged user could write the folder anyway, either because it is
    // world-writable or because that uid owns it, since the refusal could then not be seen.
    if (folder.permission(QFile::WriteOther) || folder.ownerId() == 65534)
        GTEST_SKIP() << "the user nobody may write the executable's folder";
    ASSERT_TRUE(WriteIniBool(main, QStringLiteral("KeepOnTop"), false));
    ASSERT_TRUE(WriteIniInteger(main, QStringLiteral("Encoding"), -1));
    // Readable by all whatever our umask, so that only writing is refused.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);

    const QByteArray former = readBytes(path);
    // True only if all three writes report failure while the reads still see the stored values:
    // KeepOnTop reads false despite the true default, and Encoding reads -1.
    const Unprivileged result = asUnprivileged(path, [&] {
        return !WriteIniBool(main, QStringLiteral("KeepOnTop"), true)
               && !WriteIniInteger(main, QStringLiteral("Encoding"), 2)
               && !WriteIniString(main, QStringLiteral("LastFolder"), QStringLiteral("/tmp/"))
               && !ReadIniBool(main, QStringLiteral("KeepOnTop"), true)
               && ReadIniInteger(main, QStringLiteral("Encoding"), 0) == -1;
    });
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, path);
    EXPECT_EQ(result, Unprivileged::Passed);
    // Unchanged bytes show that no refused write left a partial change behind.
    EXPECT_EQ(readBytes(path), former);
}

} // namespace
