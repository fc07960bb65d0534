// The store the window is given: the accessors' contracts on a file of the
// caller's choosing, and the window's keys declared once.

#include "IniHelper/SettingsKeys.h"
#include "IniHelper/SettingsStore.h"
#include "IniTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Config.ini in the fresh temporary folder does not exist until a write makes it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    const QString main = QStringLiteral("Main");
};

// The failure values are fixed, whatever default the caller passed.
TEST_F(SettingsStoreTest, fileThatCannotBeFoundGivesTheFixedFailureValues)
{
    // There are two ways of failing to find the file: an empty path, and a finder that throws. The
    // exception must stay inside the store, since one escaping would fail the test.
    const struct {
        const char *name;
        std::function<QString()> findPath;
    } cases[] = {
        {"no path", [] { return QString(); }},
        {"finding throws", []() -> QString { throw std::bad_alloc(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsStore store(c.findPath);
        // Defaults are ignored on failure: strings come back empty, integers as -1 and bools as
        // false, and every write returns false.
        EXPECT_EQ(store.readString(main, QStringLiteral("LastFolder"), QStringLiteral("D:\\")),
                  QString());
        EXPECT_EQ(store.readInteger(main, QStringLiteral("Encoding"), 3), -1);
        EXPECT_FALSE(store.readBool(main, QStringLiteral("KeepOnTop"), true));
        EXPECT_FALSE(store.writeString(main, QStringLiteral("LastFolder"), QStringLiteral("/")));
        EXPECT_FALSE(store.writeInteger(main, QStringLiteral("Encoding"), 1));
        EXPECT_FALSE(store.writeBool(main, QStringLiteral("KeepOnTop"), true));
        // Even a declared key whose default is true reads false when the file cannot be found.
        EXPECT_FALSE(store.read(SettingsKeys::AddFileName));
    }
}

// What the program relies on when it gives the window the store on
// SettingsPath: the place is decided at each call, not once.
TEST_F(SettingsStoreTest, findsItsFileAfreshAtEveryCall)
{
    const QString other = dir.filePath(QStringLiteral("config home/txtmerge/Config.ini"));
    QString current = path;
    // The finder captures current by reference, so changing current between calls moves the store
    // to another file.
    const SettingsStore store([&] { return current; });

    ASSERT_TRUE(store.writeBool(main, QStringLiteral("KeepOnTop"), false));
    current = other;
    // The other file does not exist yet, so the default true comes back instead of the false
    // stored in the first file.
    EXPECT_TRUE(store.readBool(main, QStringLiteral("KeepOnTop"), true));
    ASSERT_TRUE(store.writeInteger(main, QStringLiteral("Encoding"), 4))
        << "a write makes the missing folders";

    // Each file holds only the write made while it was current.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nKeepOnTop=0\r\n"));
    EXPECT_EQ(readBytes(other), QByteArray("[Main]\r\nEncoding=4\r\n"));
}

TEST_F(SettingsStoreTest, declaredKeysReadTheirDefaultsAndWriteTheirNames)
{
    const SettingsStore store(path);
    // LastFolder defaults to the home folder with a trailing slash, and AutoDetect is the only
    // declared bool whose default is false.
    EXPECT_EQ(store.read(SettingsKeys::LastFolder), QDir::homePath() + QStringLiteral("/"));
    EXPECT_TRUE(store.read(SettingsKeys::KeepOnTop));
    EXPECT_TRUE(store.read(SettingsKeys::AddFileName));
    EXPECT_TRUE(store.read(SettingsKeys::AddBlankLine));
    EXPECT_TRUE(store.read(SettingsKeys::DeleteRepeat));
    EXPECT_EQ(store.read(SettingsKeys::Encoding), 0);
    EXPECT_FALSE(store.read(SettingsKeys::AutoDetect));
    EXPECT_FALSE(QFileInfo::exists(path)) << "reading makes no file";

    EXPECT_TRUE(store.write(SettingsKeys::LastFolder, QStringLiteral("/srv/\u4E2D/")));
    EXPECT_TRUE(store.write(SettingsKeys::KeepOnTop, false));
    EXPECT_TRUE(store.write(SettingsKeys::AddFileName, false));
    EXPECT_TRUE(store.write(SettingsKeys::AddBlankLine, false));
    EXPECT_TRUE(store.write(SettingsKeys::DeleteRepeat, false));
    EXPECT_TRUE(store.write(SettingsKeys::Encoding, 5));
    EXPECT_TRUE(store.write(SettingsKeys::AutoDetect, true));
    // Each declared key writes under its own name in [Main], in the order written, with bools
    // stored as 1 or 0.
    EXPECT_EQ(readBytes(path),
              QByteArray("[Main]\r\nLastFolder=/srv/\xE4\xB8\xAD/\r\nKeepOnTop=0\r\n"
                         "AddFileName=0\r\nAddBlankLine=0\r\nDeleteRepeat=0\r\nEncoding=5\r\n"
                         "AutoDetect=1\r\n"));

    // Reading back through the keys gives the written values rather than the defaults.
    EXPECT_EQ(store.read(SettingsKeys::LastFolder), QStringLiteral("/srv/\u4E2D/"));
    EXPECT_FALSE(store.read(SettingsKeys::KeepOnTop));
    EXPECT_FALSE(store.read(SettingsKeys::AddFileName));
    EXPECT_FALSE(store.read(SettingsKeys::AddBlankLine));
    EXPECT_FALSE(store.read(SettingsKeys::DeleteRepeat));
    EXPECT_EQ(store.read(SettingsKeys::Encoding), 5);
    EXPECT_TRUE(store.read(SettingsKeys::AutoDetect));
}

} // namespace
