/*
 * Checks three things about rows. listedFileFor splits a path into folder and name and adds the
 * locale's size text, read from the disk. fileRowFor splits without touching the disk. path()
 * joins folder and name back into the exact path, raw bytes included.
 */
#include "merge/files/FileRow.h"

#include "merge/base/FilePath.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileRowTest, listedRowHoldsFolderNameAndSizeTextAndGivesThePathBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("第一章 a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(1536, 'x')), 1536);
    file.close();

    const ListedFile listed = listedFileFor(path, QLocale(QLocale::German, QLocale::Germany));
    // The folder keeps its trailing '/', which lets path() join it straight to the name.
    EXPECT_EQ(listed.row.folder, dir.path() + u'/');
    EXPECT_EQ(listed.row.fileName, QStringLiteral("第一章 a.txt"));
    EXPECT_EQ(listed.sizeText, QStringLiteral("1,50 KB"));
    EXPECT_EQ(listed.row.path(), path);
}

TEST(FileRowTest, folderOrMissingFileGetsTheSizeTextOfNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old.txt")));
    for (const QString &name : {QStringLiteral("old.txt"), QStringLiteral("gone.txt")}) {
        const ListedFile file = listedFileFor(dir.filePath(name), QLocale::c());
        // A folder or a missing file has size -1, which the size text shows as 0.00.
        EXPECT_EQ(file.sizeText, QStringLiteral("0.00 KB")) << name.toStdString();
        EXPECT_EQ(file.row.path(), dir.filePath(name));
    }
}

TEST(FileRowTest, splittingLooksAtNoDisk)
{
    const FileRow row = fileRowFor(QStringLiteral("/nowhere/at/all.txt"));
    EXPECT_EQ(row.folder, QStringLiteral("/nowhere/at/"));
    EXPECT_EQ(row.fileName, QStringLiteral("all.txt"));
}

TEST(FileRowTest, keepsBytesThatAreNotUtf8AndShowsThemAsReplacement)
{
    const QByteArray bytes("/data/\xB5\xDA/old\xE9.txt");
    const FileRow row = fileRowFor(pathFromBytes(bytes));
    EXPECT_EQ(pathBytes(row.path()), bytes);
    EXPECT_EQ(pathBytes(row.folder), QByteArray("/data/\xB5\xDA/"));
    // displayName shows only the name, with the undecodable byte as U+FFFD.
    EXPECT_EQ(row.displayName(), QStringLiteral("old\uFFFD.txt"));
}

} // namespace
