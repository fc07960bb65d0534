/*
 * Checks the helpers that turn a dropped path into a list row: splitting at the last slash, taking
 * the kind from the last four characters, formatting a byte count as kilobytes in a locale,
 * reading a file's size, and taking the local path out of a dropped URL. The parameterised suites
 * set each input beside its expected output, and each PrintTo makes a failing case name its input.
 * Only the size tests write real files, into a temporary folder.
 */
#include "merge/files/FileList.h"
#include "merge/files/FileRow.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *path;
    const char *folder;
    const char *name;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << '"' << c.path << '"';
}

class SplitDroppedPathTest : public ::testing::TestWithParam<SplitCase> {};

// Only the last '/' splits the path. A backslash stays part of the name, a path ending in '/' has
// an empty name, and a path with no '/' has an empty folder.
TEST_P(SplitDroppedPathTest, folderKeepsTheLastSeparatorAndNameFollowsIt)
{
    const FileRow file = fileRowFor(QString::fromUtf8(GetParam().path));
    EXPECT_EQ(file.folder, QString::fromUtf8(GetParam().folder));
    EXPECT_EQ(file.fileName, QString::fromUtf8(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitDroppedPathTest,
    ::testing::Values(SplitCase{"/home/li/书/第一章.txt", "/home/li/书/", "第一章.txt"},
                      SplitCase{"/a.txt", "/", "a.txt"}, SplitCase{"a.txt", "", "a.txt"},
                      SplitCase{"/home/li/old.txt", "/home/li/", "old.txt"},
                      SplitCase{"/home/li/back\\slash.txt", "/home/li/", "back\\slash.txt"},
                      SplitCase{"/home/li/", "/home/li/", ""}, SplitCase{"", "", ""}));

struct KindCase {
    const char *name;
    const char *kind;
    bool mergeable;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class FileKindTest : public ::testing::TestWithParam<KindCase> {};

// The kind is the last four characters capitalised, or the whole name when it is shorter: "readme"
// gives "ADME" and "txt" gives "TXT". Among these cases only ".TXT" and ".RTF" are mergeable. A
// trailing space, fullwidth letters or a later ".bak" each make the kind unmergeable.
TEST_P(FileKindTest, lastFourCharactersInCapitalsDecideTheKind)
{
    const QString kind = FileKind(QString::fromUtf8(GetParam().name));
    EXPECT_EQ(kind, QString::fromUtf8(GetParam().kind));
    EXPECT_EQ(IsMergeableKind(kind), GetParam().mergeable);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileKindTest,
    ::testing::Values(KindCase{"a.txt", ".TXT", true}, KindCase{"Notes.TXT", ".TXT", true},
                      KindCase{"x.Rtf", ".RTF", true}, KindCase{"y.rtf", ".RTF", true},
                      KindCase{".txt", ".TXT", true}, KindCase{"b.doc", ".DOC", false},
                      KindCase{"readme", "ADME", false}, KindCase{"a.text", "TEXT", false},
                      KindCase{"txt", "TXT", false}, KindCase{"", "", false},
                      KindCase{"a.txt ", "TXT ", false}, KindCase{"章节.ｔｘｔ", ".ｔｘｔ", false},
                      KindCase{"a.tXt.bak", ".BAK", false}));

struct SizeCase {
    qint64 bytes;
    const char *text;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.bytes;
}

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

// Bytes are divided by 1024 and rounded half up to two decimals. 128 gives 0.125, shown as 0.13. 5
// gives about 0.0049, shown as 0.00, while 6 gives about 0.0059, shown as 0.01. A negative size,
// as FileSizeByName gives for no file, shows as 0.00.
TEST_P(SizeTextTest, hundredthsOfAKilobyteRoundedHalfUp)
{
    EXPECT_EQ(SizeText(GetParam().bytes, QLocale::c()), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeTextTest,
                         ::testing::Values(SizeCase{0, "0.00 KB"}, SizeCase{5, "0.00 KB"},
                                           SizeCase{6, "0.01 KB"}, SizeCase{128, "0.13 KB"},
                                           SizeCase{640, "0.63 KB"}, SizeCase{1023, "1.00 KB"},
                                           SizeCase{1536, "1.50 KB"},
                                           SizeCase{1048576, "1024.00 KB"}, SizeCase{-1, "0.00 KB"},
                                           SizeCase{10240, "10.00 KB"},
                                           SizeCase{5368709120, "5242880.00 KB"}));

TEST(SizeTextLocaleTest, usesTheLocalesDecimalSymbolAndNoGroupSeparator)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(SizeText(1536, german), QStringLiteral("1,50 KB"));
    EXPECT_EQ(SizeText(1048576, german), QStringLiteral("1024,00 KB"));
    EXPECT_EQ(SizeText(-1, german), QStringLiteral("0,00 KB"));
}

class FileSizeByNameTest : public ::testing::Test {
protected:
    // Writes the given number of 'x' bytes to name inside the temporary folder and returns its
    // path. A failed open is recorded, but the path is still returned.
    QString write(const QString &name, qint64 bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(FileSizeByNameTest, givesTheSizeOfAFile)
{
    EXPECT_EQ(FileSizeByName(write(QStringLiteral("a.txt"), 128)), 128);
    EXPECT_EQ(FileSizeByName(write(QStringLiteral("empty.txt"), 0)), 0);
}

TEST_F(FileSizeByNameTest, givesMinusOneForAFolderOrNothing)
{
    // A folder named like a text file still has no size, so it gets -1, just as a missing path or
    // an empty string does.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old.txt")));
    EXPECT_EQ(FileSizeByName(dir.filePath(QStringLiteral("old.txt"))), -1);
    EXPECT_EQ(FileSizeByName(dir.filePath(QStringLiteral("gone.txt"))), -1);
    EXPECT_EQ(FileSizeByName(QString()), -1);
}

TEST(DroppedLocalPathTest, keepsALocalPathWhole)
{
    // The path is longer than 300 characters, which shows the conversion does not cut it.
    const QString path = QStringLiteral("/tmp/") + QString(290, u'd') + QStringLiteral("/a.txt");
    ASSERT_GT(path.size(), 300);
    EXPECT_EQ(DroppedLocalPath(QUrl::fromLocalFile(path)), path);
}

TEST(DroppedLocalPathTest, dropsTheSeparatorAfterAFolder)
{
    // Only a trailing separator after a folder is removed; the root keeps its single '/'.
    EXPECT_EQ(DroppedLocalPath(QUrl(QStringLiteral("file:///home/li/old.txt/"))),
              QStringLiteral("/home/li/old.txt"));
    EXPECT_EQ(DroppedLocalPath(QUrl(QStringLiteral("file:///"))), QStringLiteral("/"));
}

TEST(DroppedLocalPathTest, isEmptyForAnItemThatIsNoLocalFile)
{
    EXPECT_EQ(DroppedLocalPath(QUrl(QStringLiteral("https://example.org/a.txt"))), QString());
    EXPECT_EQ(DroppedLocalPath(QUrl()), QString());
}

} // namespace
