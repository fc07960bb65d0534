/*
 * Tests how the main window takes in dropped files. The drop helper delivers enter, move and drop
 * events as a file manager sends them, flushes the posted intake, and checks that a taken drag was
 * answered with Copy. The tests read the grid's columns: number, name, size in KB and folder. They
 * cover which widgets forward drops, which drags are refused, which names count as .txt or .rtf,
 * stopping at the first item of another kind, zero sizes for folders and missing files, row
 * numbering, interleaved drops and names that are not UTF-8.
 */
#include "ShownWindowTest.h"
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "merge/base/FilePath.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The status text shown when the intake stops at an item that is neither .txt nor .rtf.
const QString wrongKind = QStringLiteral("提示: 只能合并.txt或.rtf文件！");

class DropIntakeTest : public ShownWindowTest {
protected:
    // Ends in a slash, the way the grid's folder column (column 3) is expected to hold it.
    QString folder() const { return dir.path() + QLatin1Char('/'); }

    // Builds one local file URL per path, keeping the given order, since rows are expected in drop
    // order.
    static QList<QUrl> urls(const QStringList &paths)
    {
        QList<QUrl> items;
        for (const QString &path : paths)
            items << QUrl::fromLocalFile(path);
        return items;
    }

    // A whole drag and drop as a file manager delivers it, at pos in target. Returns
    // whether the drag was taken; once it has been, the intake has run.
    bool drop(QWidget *target, QMimeData *data, QPoint pos = QPoint(10, 10))
    {
        // All three actions are offered; the window is expected to choose Copy at enter and at
        // drop.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // The drop only queues the intake, so flushing the posted events here lets callers read
        // the grid as soon as this returns.
        QCoreApplication::sendPostedEvents();
        // A refused drag returns before the move and drop answers are checked, since those answers
        // do not matter for a drag the window did not take.
        if (!enter.isAccepted())
            return false;
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
        return true;
    }

    // The plain case: the mime data carries the URLs and nothing else.
    bool drop(QWidget *target, const QStringList &paths, QPoint pos = QPoint(10, 10))
    {
        QMimeData data;
        data.setUrls(urls(paths));
        return drop(target, &data, pos);
    }
};

TEST_F(DropIntakeTest, dropOnTheWindowAppendsARowPerFileInDropOrder)
{
    // The size column divides by 1024 and shows two decimals: 128 bytes gives 0.125, shown as 0.13
    // KB, and 1536 bytes gives 1.50 KB.
    const QString a = file(QStringLiteral("a.txt"), 128);
    const QString b = file(QStringLiteral("第二章.rtf"), 1536);
    ASSERT_TRUE(drop(window.get(), {a, b}));
    ASSERT_EQ(sg->RowCount(), 3);
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("a.txt"), QStringLiteral("第二章.rtf")}));
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("0.13 KB"), QStringLiteral("1.50 KB")}));
    EXPECT_EQ(column(3), (QStringList{folder(), folder()}));
    EXPECT_EQ(lblMsg->text(), QString());
}

TEST_F(DropIntakeTest, dropOnTheGridReachesTheWindow)
{
    const QString a = file(QStringLiteral("a.txt"));
    // The grid's viewport and both of its header viewports must each pass the drop to the intake,
    // one row per drop.
    ASSERT_TRUE(drop(sg->viewport(), {a}, sg->viewport()->rect().center()));
    ASSERT_TRUE(drop(sg->verticalHeader()->viewport(), {a}));
    ASSERT_TRUE(drop(sg->horizontalHeader()->viewport(), {a}));
    EXPECT_EQ(column(1), (QStringList(3, QStringLiteral("a.txt"))));
    EXPECT_EQ(column(2), (QStringList(3, QStringLiteral("0.00 KB"))));
}

TEST_F(DropIntakeTest, filesDroppedOnTheOutputBoxesReachTheIntake)
{
    const QString a = file(QStringLiteral("a.txt"));
    // Each line edit gets the URL plus the plain-text path; an unchanged box shows the file went
    // to the intake instead of being pasted in as text.
    for (const char *name : {"edtOutputFolder", "edtOutputName"}) {
        auto *box = window->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        const QString before = box->text();
        // As file managers send it: the file's URL and its path as plain text.
        QMimeData data;
        data.setUrls(urls({a}));
        data.setText(a);
        EXPECT_TRUE(drop(box, &data, box->rect().center())) << name;
        EXPECT_EQ(box->text(), before) << name;
    }
    EXPECT_EQ(column(1), (QStringList(2, QStringLiteral("a.txt"))));
}

TEST_F(DropIntakeTest, aDragWithoutFilesIsRefused)
{
    QMimeData text;
    text.setText(dir.filePath(QStringLiteral("a.txt")));
    // Text alone holds no file URL, so both the window and the grid refuse the drag, and the
    // status line keeps its starting text.
    EXPECT_FALSE(drop(window.get(), &text));
    EXPECT_FALSE(drop(sg->viewport(), &text));
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(lblMsg->text(), QStringLiteral("提示:"));
}

TEST_F(DropIntakeTest, aDragThatOffersNoCopyIsRefused)
{
    QMimeData data;
    data.setUrls(urls({file(QStringLiteral("a.txt"))}));
    // Only Move is offered, so the enter event alone decides the refusal; no move or drop follows.
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(DropIntakeTest, stopsAtTheFirstPathOfAnotherKind)
{
    ASSERT_TRUE(drop(window.get(), {file(QStringLiteral("a.txt")), file(QStringLiteral("b.doc")),
                                    file(QStringLiteral("c.txt"))}));
    // a.txt is listed, b.doc stops the intake, and c.txt after it is never reached.
    EXPECT_EQ(column(1), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(lblMsg->text(), wrongKind);
}

// Long enough to be taken in several steps, with events let through between them.
TEST_F(DropIntakeTest, aLongDropStopsAtTheRefusedItemWithEveryRowBeforeItListed)
{
    QStringList paths;
    QStringList numbers;
    // Only 1.txt is created on disk; the others are listed with zero size. 3000 paths take several
    // intake steps.
    for (int i = 1; i <= 3000; ++i) {
        paths << dir.filePath(QStringLiteral("%1.txt").arg(i));
        numbers << QString::number(i);
    }
    QFile::resize(file(QStringLiteral("1.txt")), 1536);
    paths << file(QStringLiteral("x.doc")) << file(QStringLiteral("after.txt"));
    // Called directly, with no drag events; x.doc stops the intake, so after.txt is never listed.
    window->WMDropFiles(urls(paths));
    EXPECT_EQ(column(0), numbers);
    EXPECT_EQ(column(1).first(), QStringLiteral("1.txt"));
    EXPECT_EQ(column(1).last(), QStringLiteral("3000.txt"));
    EXPECT_EQ(column(2).first(), QStringLiteral("1.50 KB"));
    EXPECT_EQ(column(3), QStringList(3000, folder()));
    EXPECT_EQ(lblMsg->text(), wrongKind);
    // The current row stays on the first data row after all the appends.
    EXPECT_EQ(sg->Row(), 1);
}

TEST_F(DropIntakeTest, takesBothKindsInAnyLetterCase)
{
    ASSERT_TRUE(drop(window.get(), {file(QStringLiteral("Notes.TXT")),
                                    file(QStringLiteral("x.Rtf")), file(QStringLiteral("y.rtf"))}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("Notes.TXT"), QStringLiteral("x.Rtf"),
                                      QStringLiteral("y.rtf")}));
    EXPECT_EQ(lblMsg->text(), QString());
}

// One name to drop and whether the intake should list it.
struct NameCase {
    const char *name;
    bool taken;
};

// Lets gtest print the quoted name when it shows a parameter.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class DropIntakeNameTest : public DropIntakeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DropIntakeNameTest, takesOnlyNamesEndingInTxtOrRtf)
{
    // A taken name adds one row below the heading row, so RowCount becomes 2; a refused one leaves
    // it at 1 and sets wrongKind.
    ASSERT_TRUE(drop(window.get(), {file(QString::fromUtf8(GetParam().name))}));
    EXPECT_EQ(sg->RowCount(), GetParam().taken ? 2 : 1);
    EXPECT_EQ(lblMsg->text(), GetParam().taken ? QString() : wrongKind);
}

// Only the ending counts, in any letter case: a bare ".txt" is taken, while "a.txt.bak" and
// "a.text" are not.
INSTANTIATE_TEST_SUITE_P(Names, DropIntakeNameTest,
                         ::testing::Values(NameCase{".txt", true}, NameCase{"readme", false},
                                           NameCase{"a.text", false}, NameCase{"a.txt.bak", false},
                                           NameCase{"章节.TxT", true}));

TEST_F(DropIntakeTest, aFolderNamedLikeATextFileIsListedWithZeroSize)
{
    // A directory named old.txt passes the name check and is listed with 0.00 KB.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old.txt")));
    ASSERT_TRUE(drop(window.get(), {dir.filePath(QStringLiteral("old.txt"))}));
    EXPECT_EQ(column(1), QStringList{QStringLiteral("old.txt")});
    EXPECT_EQ(column(2), QStringList{QStringLiteral("0.00 KB")});
    EXPECT_EQ(column(3), QStringList{folder()});
}

TEST_F(DropIntakeTest, aFileThatVanishedIsListedWithZeroSize)
{
    // No file is created, yet the path is listed with 0.00 KB.
    ASSERT_TRUE(drop(window.get(), {dir.filePath(QStringLiteral("gone.txt"))}));
    EXPECT_EQ(column(2), QStringList{QStringLiteral("0.00 KB")});
}

TEST_F(DropIntakeTest, aSuccessfulDropEmptiesTheStatusLine)
{
    ASSERT_TRUE(drop(window.get(), {file(QStringLiteral("b.doc"))}));
    ASSERT_EQ(lblMsg->text(), wrongKind);
    ASSERT_TRUE(drop(window.get(), {file(QStringLiteral("a.txt"))}));
    EXPECT_EQ(lblMsg->text(), QString());
}

TEST_F(DropIntakeTest, aDropWithoutItemsOnlyEmptiesTheStatusLine)
{
    // An empty list adds no rows but still clears the status line.
    window->WMDropFiles({});
    EXPECT_EQ(lblMsg->text(), QString());
    EXPECT_EQ(sg->RowCount(), 1);
}

TEST_F(DropIntakeTest, theSameFileDroppedTwiceIsListedTwice)
{
    // Duplicates are kept: 6 bytes is 0.0059 KB, shown as 0.01 KB, on each of the three rows.
    const QString a = file(QStringLiteral("a.txt"), 6);
    ASSERT_TRUE(drop(window.get(), {a, a}));
    ASSERT_TRUE(drop(window.get(), {a}));
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(1), QStringList(3, QStringLiteral("a.txt")));
    EXPECT_EQ(column(2), QStringList(3, QStringLiteral("0.01 KB")));
}

TEST_F(DropIntakeTest, aLongPathIsKeptWhole)
{
    // Adds 60-character folder names until the path reaches 300 characters, so the full path is
    // well past 260.
    QString path = dir.path();
    while (path.size() < 300)
        path += QLatin1Char('/') + QString(60, u'd');
    ASSERT_TRUE(QDir().mkpath(path));
    path += QStringLiteral("/long.txt");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 640 bytes is 0.625 KB, shown as 0.63 KB.
    out.write(QByteArray(640, 'x'));
    out.close();

    ASSERT_TRUE(drop(window.get(), {path}));
    ASSERT_EQ(sg->RowCount(), 2);
    // Folder (column 3) plus name (column 1) of data row 1 must rebuild the exact path.
    EXPECT_EQ(sg->Cells(3, 1) + sg->Cells(1, 1), path);
    EXPECT_EQ(sg->Cells(2, 1), QStringLiteral("0.63 KB"));
}

TEST_F(DropIntakeTest, aWebLinkCountsAsAnotherKind)
{
    QMimeData data;
    // The https link in the middle counts as another kind, so c.txt after it is never listed.
    data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("a.txt"))),
                  QUrl(QStringLiteral("https://example.org/b.txt")),
                  QUrl::fromLocalFile(file(QStringLiteral("c.txt")))});
    ASSERT_TRUE(drop(window.get(), &data));
    EXPECT_EQ(column(1), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(lblMsg->text(), wrongKind);
}

TEST_F(DropIntakeTest, sizeTextUsesTheLocalesDecimalSymbol)
{
    // German uses a comma as its decimal sign: 1048576 bytes over 1024 is 1024, shown as "1024,00
    // KB" with no group separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(drop(window.get(), {file(QStringLiteral("a.txt"), 1048576)}));
    EXPECT_EQ(column(2), QStringList{QStringLiteral("1024,00 KB")});
}

TEST_F(DropIntakeTest, rowsAreNumberedByTheirIndexWhenAppended)
{
    const QString a = file(QStringLiteral("a.txt"));
    ASSERT_TRUE(drop(window.get(), {a, a, a}));
    // After the removal the rows left show 1 and 3; the new row is numbered by its own index, 3,
    // so numbers can repeat.
    sg->removeRows(2, 1);
    ASSERT_TRUE(drop(window.get(), {a}));
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3")}));
}

TEST_F(DropIntakeTest, aDropArrivingDuringAnotherOnlyInterleavesRows)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    // The second drop is waiting when the first lets events through before its first path.
    QMetaObject::invokeMethod(
        window.get(), [this, b] { window->WMDropFiles(urls({b})); }, Qt::QueuedConnection);
    window->WMDropFiles(urls({a, a}));
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt"),
                                      QStringLiteral("a.txt")}));
}

// A file manager sends the bytes of a name that is not UTF-8 percent-encoded;
// the row keeps them, shows U+FFFD, and the merge and the double-click reach
// that very file.
TEST_F(DropIntakeTest, aNameThatIsNotUtf8IsListedShownAndMergedByItsBytes)
{
    writeRawFile(dir.bytesOf("caf\xE9.txt"), "latin\r\n");
    writeRawFile(dir.bytesOf("b.txt"), "b\r\n");
    // Percent-encodes the folder's bytes, keeping the slashes, so the URL carries the exact bytes;
    // caf%E9 carries the same byte as the raw name written above.
    const QByteArray folderUrl = "file://" + dir.bytes().toPercentEncoding("/") + '/';
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 folderUrl + "caf%E9.txt\r\n" + folderUrl + "b.txt\r\n");
    ASSERT_TRUE(drop(window.get(), &data));
    ASSERT_EQ(sg->RowCount(), 3);
    // The QString the grid is expected to hold for those raw bytes.
    const QString name = pathFromBytes("caf\xE9.txt");
    EXPECT_EQ(column(1), (QStringList{name, QStringLiteral("b.txt")}));
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("0.01 KB"), QStringLiteral("0.00 KB")}));
    EXPECT_EQ(column(3), (QStringList{folder(), folder()}));
    // What the grid shows for that byte is U+FFFD, even though the row keeps the original name.
    EXPECT_EQ(sg->model()->data(sg->model()->index(0, 0)).toString(),
              QStringLiteral("caf\uFFFD.txt"));

    sg->scrollTo(sg->model()->index(0, 0));
    // Double-clicks the name cell, column 1 of row 1, which is expected to open the file by its
    // exact bytes.
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, sg->cellRect(1, 1).center());
    EXPECT_EQ(opened, QStringList{folder() + name});

    window->findChild<QLineEdit *>(QStringLiteral("edtOutputFolder"))->setText(dir.path());
    // The output name is not UTF-8 either; the merge is expected to write it with .txt appended.
    window->findChild<QLineEdit *>(QStringLiteral("edtOutputName"))
        ->setText(pathFromBytes("o\xFF"));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnMerge")), Qt::LeftButton);
    EXPECT_EQ(readRawFile(dir.bytesOf("o\xFF.txt")), QByteArray("latin\r\nb\r\n"));
    // The folder then holds exactly these three entries, so no other name was written by mistake.
    EXPECT_EQ(rawEntries(dir.bytes()), (QList<QByteArray>{"b.txt", "caf\xE9.txt", "o\xFF.txt"}));
}

} // namespace
