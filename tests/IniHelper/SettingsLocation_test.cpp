// Where the settings live: beside the executable where that works, in the
// user's configuration folder for an installed program.

#include "IniHelper/IniHelper.h"
#include "IniHelper/SettingsLocation.h"
#include "IniTestSupport.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the permission bits, including setuid, setgid and sticky; gives 0 when stat fails, so a
// missing path never matches an expected mode.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Each test gets a fresh temporary folder holding an executable folder whose name contains a space
// and a non-ASCII character. configHome and home are only text passed to SettingsPathFor and are
// never created.
class SettingsPathForTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkdir(exeFolder)); }

    QTemporaryDir dir;
    const QString exeFolder = dir.filePath(QStringLiteral("txt merge \u4E2D"));
    const QString beside = exeFolder + QStringLiteral("/Config.ini");
    const QByteArray configHome = "/cfg";
    const QByteArray home = "/home/u";
    const QString inConfigHome = QStringLiteral("/cfg/txtmerge/Config.ini");
};

TEST_F(SettingsPathForTest, folderWeMayWriteKeepsTheSettingsBesideTheExecutable)
{
    EXPECT_EQ(SettingsPathFor(exeFolder, configHome, home), beside);
    writeBytes(beside, "[Main]\r\n");
    EXPECT_EQ(SettingsPathFor(exeFolder, configHome, home), beside);
}

// A folder closed to us: the file beside is still used when it is there (its
// options then stay as they are), else the configuration folder is.
TEST_F(SettingsPathForTest, closedFolderUsesTheFileBesideOnlyWhereItExists)
{
    // Both restorers are declared before the chmod calls, so they outlive them and are destroyed
    // however the test leaves.
    const FolderModeRestorer restoreTop(dir.path(), 0700);
    const FolderModeRestorer restoreFolder(exeFolder, 0700);
    // The top folder must be open for others to enter, or the unprivileged user could not reach
    // the executable's folder at all.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // 0555 leaves the folder readable and searchable but writable by no one, the owner included.
    ASSERT_EQ(chmod(QFile::encodeName(exeFolder).constData(), 0555), 0);

    Unprivileged result = asUnprivileged(
        exeFolder, [&] { return SettingsPathFor(exeFolder, configHome, home) == inConfigHome; });
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, exeFolder);
    EXPECT_EQ(result, Unprivileged::Passed) << "without the file";

    // The folder is opened only long enough to write the file, so the second check sees an
    // existing file in a closed folder.
    ASSERT_EQ(chmod(QFile::encodeName(exeFolder).constData(), 0755), 0);
    writeBytes(beside, "[Main]\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(exeFolder).constData(), 0555), 0);
    result = asUnprivileged(exeFolder,
                            [&] { return SettingsPathFor(exeFolder, configHome, home) == beside; });
    EXPECT_EQ(result, Unprivileged::Passed) << "with the file";
}

TEST_F(SettingsPathForTest, binFolderNeverHoldsTheSettings)
{
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    writeBytes(bin + QStringLiteral("/Config.ini"), "[Main]\r\nKeepOnTop=0\r\n");
    // A folder named bin goes to the configuration folder even though it is writable and already
    // holds a Config.ini.
    EXPECT_EQ(SettingsPathFor(bin, configHome, home), inConfigHome);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin2")));
    EXPECT_EQ(SettingsPathFor(dir.filePath(QStringLiteral("bin2")), configHome, home),
              dir.filePath(QStringLiteral("bin2/Config.ini")))
        << "only a folder named bin";
}

TEST_F(SettingsPathForTest, configFolderComesFromTheEnvironment)
{
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString binBeside = bin + QStringLiteral("/Config.ini");
    // XDG_CONFIG_HOME is used only when it is absolute, with extra slashes collapsed. An empty or
    // relative value falls back to HOME plus .config. When HOME is also empty or relative, no
    // configuration folder exists and the file stays beside the executable, even in bin.
    const struct {
        QByteArray xdgConfigHome;
        QByteArray home;
        QString expected;
    } cases[] = {
        {"/cfg", "/home/u", QStringLiteral("/cfg/txtmerge/Config.ini")},
        {"/cfg//", "/home/u", QStringLiteral("/cfg/txtmerge/Config.ini")},
        {"/", "/home/u", QStringLiteral("/txtmerge/Config.ini")},
        {"/\xE4\xB8\xAD cfg", "/home/u", QStringLiteral("/\u4E2D cfg/txtmerge/Config.ini")},
        {"", "/home/u", QStringLiteral("/home/u/.config/txtmerge/Config.ini")},
        {"cfg", "/home/u", QStringLiteral("/home/u/.config/txtmerge/Config.ini")},
        {"./cfg", "/home/u/", QStringLiteral("/home/u/.config/txtmerge/Config.ini")},
        {"", "", binBeside},
        {"cfg", "home", binBeside},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("XDG_CONFIG_HOME=" + c.xdgConfigHome.toStdString()
                     + " HOME=" + c.home.toStdString());
        EXPECT_EQ(SettingsPathFor(bin, c.xdgConfigHome, c.home), c.expected);
    }
    // Every case above left the bin folder uncreated.
    EXPECT_FALSE(QFileInfo::exists(bin)) << "deciding changes nothing on the disk";
}

TEST(MakeSettingsFolderTest, createsTheMissingFoldersForItsOwnerAlone)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 0755), 0);
    const QString configHome = shared + QStringLiteral("/\u914D\u7F6E home");
    const QString path = configHome + QStringLiteral("/txtmerge/Config.ini");

    // Under umask 022 a plain mkdir gives 0777 & ~022 = 0755, so the 0700 checked below must come
    // from MakeSettingsFolder itself; the caller's umask is put back at once.
    const mode_t mask = umask(022);
    const bool made = MakeSettingsFolder(path);
    umask(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(modeOf(configHome), 0700u);
    EXPECT_EQ(modeOf(configHome + QStringLiteral("/txtmerge")), 0700u);
    EXPECT_EQ(modeOf(shared), 0755u) << "a folder that was there stays as it was";
    EXPECT_FALSE(QFileInfo::exists(path)) << "the folder only, not the file";
    EXPECT_TRUE(MakeSettingsFolder(path)) << "a second time";

    const QString file = dir.filePath(QStringLiteral("file"));
    writeBytes(file, "not a folder");
    // A path component that is a regular file cannot become a folder, so the call reports failure.
    EXPECT_FALSE(MakeSettingsFolder(file + QStringLiteral("/txtmerge/Config.ini")));
}

// The accessors themselves, run as a user who may not write the executable's
// folder: the options go to the configuration folder, in the same format.
class InstalledSettingsTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is process-wide, so it is recorded here and put back in TearDown. hadFormer
    // tells unset apart from set-but-empty, which qgetenv alone returns alike.
    void SetUp() override
    {
        former = qgetenv("XDG_CONFIG_HOME");
        hadFormer = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
        // With no file beside the executable, a user who cannot write that folder is sent to the
        // configuration folder.
        QFile::remove(beside);
    }
    void TearDown() override
    {
        if (hadFormer)
            qputenv("XDG_CONFIG_HOME", former);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QFile::remove(beside);
    }

    QTemporaryDir dir;
    const QString configHome = dir.filePath(QStringLiteral("\u914D\u7F6E home"));
    const QString inConfigHome = configHome + QStringLiteral("/txtmerge/Config.ini");
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Config.ini");
    const QString main = QStringLiteral("Main");
    QByteArray former;
    bool hadFormer = false;
};

TEST_F(InstalledSettingsTest, closedFolderSendsTheOptionsToTheConfigFolder)
{
    const QFileInfo folder(QCoreApplication::applicationDirPath());
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as a user who may not write the executable's folder";
    if (folder.permission(QFile::WriteOther) || folder.ownerId() == 65534)
        GTEST_SKIP() << "the user nobody may write the executable's folder";
    // The restorer is declared first, so it outlives the chmod that opens the temporary folder.
    // The open folder lets the unprivileged user create the configuration folder inside it.
    const FolderModeRestorer restorer(dir.path(), 0700);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);

    // SettingsPath must resolve to the configuration folder, and reads must give the defaults
    // without creating it. Writes must then create the folders and file, and later reads must
    // return the written values.
    const Unprivileged result = asUnprivileged(dir.path(), [&] {
        return SettingsPath() == inConfigHome
               && ReadIniString(main, QStringLiteral("LastFolder"), QStringLiteral("D:\\"))
                      == QStringLiteral("D:\\")
               && ReadIniBool(main, QStringLiteral("KeepOnTop"), true)
               && !QFileInfo::exists(configHome)
               && WriteIniBool(main, QStringLiteral("KeepOnTop"), false)
               && WriteIniString(main, QStringLiteral("LastFolder"), QStringLiteral("/srv/\u4E2D/"))
               && !ReadIniBool(main, QStringLiteral("KeepOnTop"), true)
               && ReadIniString(main, QStringLiteral("LastFolder"), QString())
                      == QStringLiteral("/srv/\u4E2D/");
    });
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, dir.path());
    EXPECT_EQ(result, Unprivileged::Passed);
    // The file has the same layout as one beside the executable: a [Main] section, CRLF line ends
    // and keys in the order written.
    EXPECT_EQ(readBytes(inConfigHome),
              QByteArray("[Main]\r\nKeepOnTop=0\r\nLastFolder=/srv/\xE4\xB8\xAD/\r\n"));
    EXPECT_EQ(modeOf(configHome), 0700u);
    EXPECT_EQ(modeOf(configHome + QStringLiteral("/txtmerge")), 0700u);
    EXPECT_FALSE(QFileInfo::exists(beside)) << "nothing beside the executable";
}

} // namespace
