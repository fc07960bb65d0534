/*
 * Checks textFilesInFolder, which lists the .txt and .rtf files of a folder in natural order. When
 * its second argument is true, it also lists those of the subfolders. Each test builds files in a
 * temporary folder whose names can hold raw bytes. It then compares the listing with full paths
 * built the same way.
 */
#include "merge/files/FolderFiles.h"

#include "merge/base/FilePath.h"
#include "merge/files/NaturalOrder.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FolderFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Makes the files, and their folders, at these paths below dir.
    void make(const QStringList &paths)
    {
        for (const QString &path : paths) {
            const QString full = dir.filePath(path);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path())) << full.toStdString();
            QFile file(full);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        }
    }

    // Turns paths relative to the temporary folder into full ones, in the order given, for
    // comparing with the listing.
    QStringList below(const QStringList &paths) const
    {
        QStringList full;
        for (const QString &path : paths)
            full << dir.filePath(path);
        return full;
    }

    RawTemporaryDir dir;
    NaturalOrder order{QStringLiteral("en_US")};
};

TEST_F(FolderFilesTest, takesTheTextFilesDirectlyInTheFolderInOrder)
{
    make({QStringLiteral("c.TXT"), QStringLiteral("a.txt"), QStringLiteral("b.rtf"),
          QStringLiteral("d.doc"), QStringLiteral("readme"), QStringLiteral(".e.txt"),
          QStringLiteral("sub/g.txt")});
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("f.txt")));
    // Hidden files, other kinds, a folder named like a text file and files in subfolders are all
    // left out. The kind ignores case, so c.TXT is listed and sorts after b.rtf.
    EXPECT_EQ(textFilesInFolder(dir.path(), false, order),
              below({QStringLiteral("a.txt"), QStringLiteral("b.rtf"), QStringLiteral("c.TXT")}));
}

TEST_F(FolderFilesTest, withSubfoldersEachFolderComesBeforeItsOwnSubfolders)
{
    make({QStringLiteral("v2/x.txt"), QStringLiteral("v1/w/z.txt"), QStringLiteral("v1/y.txt"),
          QStringLiteral("a.txt"), QStringLiteral(".hidden/h.txt"), QStringLiteral("v1/w/n.doc")});
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("v3"))));
    // A trailing '/' on the folder is accepted. The link v3 points back at the folder itself, and
    // the hidden folder is skipped, so neither adds files.
    EXPECT_EQ(textFilesInFolder(dir.path() + QLatin1Char('/'), true, order),
              below({QStringLiteral("a.txt"), QStringLiteral("v1/y.txt"),
                     QStringLiteral("v1/w/z.txt"), QStringLiteral("v2/x.txt")}));
}

TEST_F(FolderFilesTest, aLinkToAFileIsTakenAndAMissingFolderAddsNothing)
{
    make({QStringLiteral("a.txt")});
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.txt"))));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("c.txt"))));
    // A link to a file is listed under its own name, while a link to nothing is left out.
    EXPECT_EQ(textFilesInFolder(dir.path(), false, order),
              below({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(textFilesInFolder(dir.filePath(QStringLiteral("gone")), true, order), QStringList());
    EXPECT_EQ(textFilesInFolder(QString(), true, order), QStringList());
}

TEST_F(FolderFilesTest, keepsTheBytesOfANameThatIsNotUtf8)
{
    writeRawFile(dir.bytesOf("caf\xE9.txt"), "x");
    const QStringList files = textFilesInFolder(dir.path(), false, order);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pathBytes(files.first()), dir.bytesOf("caf\xE9.txt"));
}

} // namespace
