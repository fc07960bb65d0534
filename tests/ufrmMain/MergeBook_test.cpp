/*
 * Drives the main window to merge listed text files into an EPUB book instead of a text file, on
 * the shared MergeButton fixture with its temporary folder, file listing and mid-run hook. The
 * tests check the extension box's items and starting choice, the refusal to combine a book with
 * duplicate removal, the book's title and chapter pages, and that the name and extension boxes are
 * read when the run ends rather than when it starts.
 */
#include "MergeButtonTest.h"

#include "support/EpubReading.h"
#include "support/Files.h"
#include "words/MergeWords.h"

#include <QComboBox>

namespace {

class MergeBook : public MergeButton {
protected:
    // Picks ".epub" as a user does, with the keys.
    void chooseEpub()
    {
        // Key_End selects the last item, which is ".epub" because the first test pins the order to
        // .txt, .rtf, .epub; the ASSERT stops the calling test if that order changes.
        QComboBox *type = control<QComboBox>("cbbFileType");
        type->setFocus();
        QTest::keyClick(type, Qt::Key_End);
        ASSERT_EQ(type->currentText(), QStringLiteral(".epub"));
    }
};

TEST_F(MergeBook, theExtensionBoxOffersEpubAfterTxtAndRtfAndStartsAtTxt)
{
    QComboBox *type = control<QComboBox>("cbbFileType");
    QStringList items;
    for (int i = 0; i < type->count(); ++i)
        items.append(type->itemText(i));
    EXPECT_EQ(items, QStringList({QStringLiteral(".txt"), QStringLiteral(".rtf"),
                                  QStringLiteral(".epub")}));
    EXPECT_EQ(type->currentText(), QStringLiteral(".txt"));
}

TEST_F(MergeBook, duplicateRemovalIsRefusedForABookWithTheFocusOnIt)
{
    writeFile(QStringLiteral("a.txt"), "a\n");
    writeFile(QStringLiteral("b.txt"), "b\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    click(control<QCheckBox>("chkDeleteRepeat"));
    chooseEpub();
    pressMerge();

    // Duplicate removal plus a book is refused before anything is merged: the focus lands on the
    // duplicate-removal box and the folder still holds only the two inputs.
    EXPECT_EQ(status(), QStringLiteral("提示: 合并为电子书时不能清除重复行，请取消“清除重复内容/"
                                       "清除重复行”！"));
    EXPECT_EQ(window->focusWidget(), control("chkDeleteRepeat"));
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(MergeBook, mergesToABookTitledByTheOutputNameWithTheNameLinesAsHeadings)
{
    // The first file has a chapter-like line after its opening: the first file's page ends at the
    // opening and the second file's page is chapter3, so that line starts its own page in between.
    writeFile(QStringLiteral("第一卷.txt"), "　　开头。\r\n第一章 雪\r\n　　雪。\r\n");
    writeFile(QStringLiteral("第二卷.txt"), "完\r\n");
    list({QStringLiteral("第一卷.txt"), QStringLiteral("第二卷.txt")});
    click(control<QCheckBox>("chkAddFileName"));
    click(control<QCheckBox>("chkAddBlankLine"));
    // The encoding box says how the files are read; a book is UTF-8.
    QComboBox *encoding = control<QComboBox>("chkEncode");
    encoding->setFocus();
    // From the first-start choice, ANSI at index 0, four Down presses reach index 4, UTF-8; the
    // ASSERT guards that starting point.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(encoding, Qt::Key_Down);
    ASSERT_EQ(encoding->currentText(), QStringLiteral("UTF-8"));
    chooseEpub();
    control<QLineEdit>("edtOutputName")->setText(QStringLiteral("雪山"));
    pressMerge();

    EXPECT_EQ(status(), mergeSucceededText());
    EXPECT_TRUE(errors.isEmpty());
    const QString book = folder + QStringLiteral("雪山.epub");
    const QList<ZipEntry> entries = zipEntries(book);
    // The package title comes from the output name, not from a file name.
    EXPECT_TRUE(zipEntry(entries, "EPUB/package.opf").contains("<dc:title>雪山</dc:title>"));
    // With the file-name option each file's page opens with its name as an h1 heading, and the
    // expected bodies hold no blank paragraph although the blank-line option is ticked.
    EXPECT_EQ(
        pageBody(zipEntry(entries, "EPUB/chapter1.xhtml")),
        QStringList({QStringLiteral("<h1>第一卷</h1>"), QStringLiteral("<p>　　开头。</p>")}));
    EXPECT_EQ(pageBody(zipEntry(entries, "EPUB/chapter3.xhtml")),
              QStringList({QStringLiteral("<h1>第二卷</h1>"), QStringLiteral("<p>完</p>")}));
    EXPECT_EQ(epubcheckProblems(book), QString());
}

// The boxes stay live through a run: what they say after the last file is
// what is written, as for a text output.
TEST_F(MergeBook, aNameOrTypeChangedDuringTheRunIsWhatIsWritten)
{
    writeFile(QStringLiteral("a.txt"), "第一章\n雪\n");
    writeFile(QStringLiteral("b.txt"), "完\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    chooseEpub();
    control<QLineEdit>("edtOutputName")->setText(QStringLiteral("雪山"));
    // Queued before the press, this rename runs once the merge first lets the window work; the
    // book is still written as 冰川.epub and no 雪山.epub appears.
    duringTheRun([&] { control<QLineEdit>("edtOutputName")->setText(QStringLiteral("冰川")); });
    pressMerge();
    EXPECT_EQ(status(), mergeSucceededText());
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                            QStringLiteral("冰川.epub")}));
    EXPECT_TRUE(zipEntry(zipEntries(folder + QStringLiteral("冰川.epub")), "EPUB/package.opf")
                    .contains("<dc:title>冰川</dc:title>"));

    // The extension switches back to .txt mid-run; text output turns each LF into CRLF, so
    // "第一章\n雪\n" and "完\n" give "第一章\r\n雪\r\n完\r\n".
    duringTheRun([&] { control<QComboBox>("cbbFileType")->setCurrentIndex(0); });
    pressMerge();
    EXPECT_EQ(status(), mergeSucceededText());
    EXPECT_EQ(readAll(folder + QStringLiteral("冰川.txt")), "第一章\r\n雪\r\n完\r\n");

    // And back: text begun, a book chosen before the end, a book written.
    QFile::remove(folder + QStringLiteral("冰川.epub"));
    // The first run's book was removed just before, so finding its mimetype entry proves this
    // third run wrote a book after .epub was chosen mid-run.
    duringTheRun([&] { chooseEpub(); });
    pressMerge();
    EXPECT_EQ(status(), mergeSucceededText());
    EXPECT_TRUE(zipEntry(zipEntries(folder + QStringLiteral("冰川.epub")), "mimetype")
                    .startsWith("application/epub+zip"));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
