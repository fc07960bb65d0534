/*
 * Runs the command-line program in a temporary folder holding two small text files, and checks its
 * EPUB output. The output becomes a book when its name ends in .epub in any case, or when --format
 * epub is given under any name. The title comes from the output name or from --title, and the
 * author from --author. The book is read back with the zip helpers and epubcheck. Requests a book
 * cannot satisfy must exit 2 and leave the folder holding only the inputs.
 */
#include "CliFolder.h"
#include "support/EpubReading.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct CliResult {
    int exitCode = -1;
    QString err;
};

class CliBook : public CliFolder {
protected:
    // The same two inputs are written afresh for every test: a chapter heading with one paragraph,
    // and a closing line.
    void SetUp() override
    {
        CliFolder::SetUp();
        writeFile(QStringLiteral("a.txt"), "第一章 雪\n　　雪。\n");
        writeFile(QStringLiteral("b.txt"), "完\n");
    }
    // Starts the program built at TXTMERGE_CLI_PATH in the test folder and waits up to 60 seconds.
    // If it does not finish, the expectation fails but a result is still returned.
    CliResult runCli(const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(TXTMERGE_CLI_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(CliBook, anEpubOutputIsABookTitledByItsName)
{
    const CliResult result =
        runCli({QStringLiteral("-e"), QStringLiteral("UTF-8"), QStringLiteral("-o"),
                QStringLiteral("雪山.epub"), QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<ZipEntry> book = zipEntries(path(QStringLiteral("雪山.epub")));
    ASSERT_FALSE(book.isEmpty());
    // The EPUB container requires the mimetype entry to come first in the zip.
    EXPECT_EQ(book.first().name, "mimetype");
    const QByteArray package = zipEntry(book, "EPUB/package.opf");
    EXPECT_TRUE(package.contains("<dc:title>雪山</dc:title>"));
    // Without --author the package has no creator element.
    EXPECT_FALSE(package.contains("<dc:creator>"));
    // The chapter line is expected as a heading and the indented line as a paragraph.
    EXPECT_EQ(
        pageBody(zipEntry(book, "EPUB/chapter1.xhtml")),
        QStringList({QStringLiteral("<h2>第一章 雪</h2>"), QStringLiteral("<p>　　雪。</p>")}));
    // An empty string means epubcheck reported nothing.
    EXPECT_EQ(epubcheckProblems(path(QStringLiteral("雪山.epub"))), QString());
    // The extension in any letter case, though readers like it in small ones.
    ASSERT_EQ(runCli({QStringLiteral("-o"), QStringLiteral("UP.EPUB"), QStringLiteral("a.txt"),
                      QStringLiteral("b.txt")})
                  .exitCode,
              0);
    // value(0) returns a default entry when the book is empty, so the check fails instead of
    // crashing.
    EXPECT_EQ(zipEntries(path(QStringLiteral("UP.EPUB"))).value(0).name, "mimetype");
}

TEST_F(CliBook, formatEpubWritesABookUnderAnyNameWithTitleAndAuthor)
{
    const CliResult result =
        runCli({QStringLiteral("--format"), QStringLiteral("epub"), QStringLiteral("--title"),
                QStringLiteral("风雪"), QStringLiteral("--author=某人"), QStringLiteral("-o"),
                QStringLiteral("book.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The book is written even though the name ends in .txt.
    const QByteArray package =
        zipEntry(zipEntries(path(QStringLiteral("book.txt"))), "EPUB/package.opf");
    EXPECT_TRUE(package.contains("<dc:title>风雪</dc:title>"));
    EXPECT_TRUE(package.contains("<dc:creator>某人</dc:creator>"));
}

TEST_F(CliBook, formatTxtWritesTextUnderAnEpubName)
{
    const CliResult result =
        runCli({QStringLiteral("--format"), QStringLiteral("txt"), QStringLiteral("-e"),
                QStringLiteral("UTF-8"), QStringLiteral("-o"), QStringLiteral("x.epub"),
                QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Text output has a UTF-8 byte order mark and CRLF line endings, including after the last
    // line.
    EXPECT_EQ(readFile(QStringLiteral("x.epub")), "\xEF\xBB\xBF第一章 雪\r\n　　雪。\r\n完\r\n");
}

TEST_F(CliBook, whatABookCannotDoIsRefusedWithoutWriting)
{
    struct Case {
        QStringList arguments;
        const char16_t *message;
    };
    // Removing duplicates cannot go into a book, a book cannot go to standard output, and only txt
    // and epub are known formats.
    const Case cases[] = {
        {{QStringLiteral("--remove-duplicates"), QStringLiteral("-o"), QStringLiteral("x.epub")},
         u"提示: 合并为电子书时不能清除重复行，请取消“清除重复内容/清除重复行”！"},
        {{QStringLiteral("--format"), QStringLiteral("epub"), QStringLiteral("-o"),
          QStringLiteral("-")},
         u"an EPUB book cannot go to standard output"},
        {{QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("-o"),
          QStringLiteral("x.pdf")},
         u"unknown format 'pdf' (use txt or epub)"},
    };
    for (const Case &c : cases) {
        const CliResult result =
            runCli(c.arguments + QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        // All three are usage errors with exit code 2.
        EXPECT_EQ(result.exitCode, 2) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(QStringView(c.message))) << result.err.toStdString();
    }
    // Nothing was written, not even a partial book.
    EXPECT_EQ(entries(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

} // namespace
