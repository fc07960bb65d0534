/*
 * Runs the merge into an EPUB book once for each case in a table of made-up inputs, and expects
 * epubcheckProblems to report nothing for the book. Each BookCase's function is called with the
 * fixture itself. It writes its files into the run's folder, may change the run's settings, and
 * returns the rows that merge then reads in that order. BookRunTest's SetUp has already chosen the
 * .epub output, UTF-8 text and the zh_CN locale, so a case changes only what it needs. Each case's
 * name becomes its test's name.
 */
#include "BookRunTest.h"

#include <functional>
#include <ostream>

namespace {

// Declared ahead so that BookCase's function type can name the fixture, which itself needs
// BookCase complete as its parameter type.
class BookValidity;

// One book the validator looks at: how its files and settings are made.
struct BookCase {
    const char *name;
    // Called once per test, on the running fixture, before merge; changes to settings() made here
    // are what the merge uses.
    std::function<QList<FileRow>(BookValidity &)> files;
};

// Builds a text with a paragraph before any heading, then 40 chapters headed "第N章 风雪N" with 20
// paragraphs each, then one more heading and a closing line: 1 + 40 × 21 + 2 = 843 lines.
QString novel()
{
    QString text = QStringLiteral("　　书前的话。\n\n");
    for (int chapter = 1; chapter <= 40; ++chapter) {
        text += QStringLiteral("第%1章 风雪%1\n").arg(chapter);
        for (int line = 0; line < 20; ++line)
            text += QStringLiteral("　　第%1段，雪下了一夜。\n").arg(line);
    }
    return text + QStringLiteral("番外一 归来\n完\n");
}

// Lets gtest print a failing parameter by its name rather than as the bytes of the struct.
void PrintTo(const BookCase &book, std::ostream *os)
{
    *os << book.name;
}

// Makes the protected helpers and m_settings of BookRunTest reachable from the case lambdas, which
// are not members.
class BookValidity : public BookRunTest, public ::testing::WithParamInterface<BookCase> {
public:
    FileRow file(const QString &name, const QByteArray &bytes) { return writeFile(name, bytes); }
    // A row for a name with no file written behind it.
    FileRow missing(const QString &name) { return row(name); }
    static QByteArray in(int codePage, const QString &text, bool mark = false)
    {
        return encoded(codePage, text, mark);
    }
    MergeSettings &settings() { return m_settings; }
};

const BookCase kBooks[] = {
    {"oneFile",
     [](BookValidity &book) {
         return QList<FileRow>{book.file(QStringLiteral("a.txt"), "一行\n")};
     }},
    {"manyFiles",
     [](BookValidity &book) {
         // With thirty files, one per chapter, the names carry the chapter order.
         book.settings().withFileName = true;
         QList<FileRow> rows;
         for (int i = 1; i <= 30; ++i)
             rows.append(book.file(QStringLiteral("第%1章.txt").arg(i),
                                   QStringLiteral("第%1章的正文\n").arg(i).toUtf8()));
         return rows;
     }},
    {"novelWithHeadings",
     [](BookValidity &book) {
         // An author set, so the book's metadata has a creator to write.
         book.settings().author = QStringLiteral("无名氏");
         return QList<FileRow>{
             book.file(QStringLiteral("全本.txt"), novel().toUtf8()),
             book.file(QStringLiteral("Chapters.txt"),
                       "Prologue\nOnce.\nChapter 1\nOne.\nChapter II: Two\nTwo.\n")};
     }},
    {"longChaptersInPages",
     [](BookValidity &book) {
         // A whole novel without headings, and a chapter of a novel with them,
         // each far longer than a page.
         QByteArray plain;
         // The same 4000 paragraphs go into both files. Paragraph 0 is 6 characters plus 50 雪,
         // which is 167 UTF-8 bytes with its break, so each file holds several hundred kilobytes.
         QByteArray headed = QStringLiteral("第一章 长\n").toUtf8();
         for (int line = 0; line < 4000; ++line) {
             const QByteArray paragraph =
                 (QStringLiteral("　　第%1段，").arg(line) + QString(50, u'雪')).toUtf8() + '\n';
             plain += paragraph;
             headed += paragraph;
         }
         // The short second chapter after the long one, so only the first heading's chapter is
         // long.
         headed += QStringLiteral("第二章 短\n完\n").toUtf8();
         return QList<FileRow>{book.file(QStringLiteral("全本.txt"), plain),
                               book.file(QStringLiteral("分章.txt"), headed)};
     }},
    {"oddNamesAndText",
     [](BookValidity &book) {
         book.settings().withFileName = true;
         // A title made of XML's special characters and the sequence that ends a CDATA section, so
         // that the title has to be escaped wherever it is written.
         book.settings().title = QStringLiteral("<\"书\" & ]]>");
         return QList<FileRow>{
             book.file(QStringLiteral("a&b<c>\".txt"), "x\x01y\x0Bz\xEF\xBF\xBE\n<p>&amp;</p>\n"),
             book.file(QStringLiteral(".txt"), "\xEF\xBF\xBF\n"),
             book.file(QStringLiteral("空 格 ]]> .rtf"), "{\\rtf1 text}\n"),
             book.file(QStringLiteral("bad.txt"), "\xFF\xFE\xC3(broken\n")};
     }},
    {"everyInputEncoding",
     [](BookValidity &book) {
         // Under the zh_CN locale pinned by SetUp, Ansi is code page 936, the same as gbk.txt.
         book.settings().textEncoding = Encoding::Ansi;
         book.settings().detectEncodings = true;
         // CR LF breaks, as these encodings' files often have.
         const QString text = QStringLiteral("第一章 雪\r\n　　“你好”\r\n");
         return QList<FileRow>{
             book.file(QStringLiteral("gbk.txt"), BookValidity::in(936, text)),
             book.file(QStringLiteral("le.txt"), BookValidity::in(1200, text, true)),
             book.file(QStringLiteral("be.txt"), BookValidity::in(1201, text, true)),
             book.file(QStringLiteral("bom.txt"), BookValidity::in(65001, text, true)),
             book.file(QStringLiteral("utf8.txt"), text.toUtf8()),
             book.file(QStringLiteral("ascii.txt"), "plain\n")};
     }},
    {"emptyFiles",
     [](BookValidity &book) {
         // A file with no bytes, one with only blank lines (one of them a full-width space), and a
         // missing one.
         return QList<FileRow>{book.file(QStringLiteral("a.txt"), ""),
                               book.file(QStringLiteral("b.txt"), "\n\n　　\n"),
                               book.missing(QStringLiteral("gone.txt"))};
     }},
    {"onlyMissingFiles",
     [](BookValidity &book) {
         // Even with no file to read, the run is expected to finish and write a valid book.
         return QList<FileRow>{book.missing(QStringLiteral("a.txt")),
                               book.missing(QStringLiteral("b.txt"))};
     }},
};

} // namespace

TEST_P(BookValidity, epubcheckFindsNoErrorAndNoWarning)
{
    const QList<FileRow> rows = GetParam().files(*this);
    // The book is checked only after the run is known to be done.
    expectDone(merge(rows));
    // An empty string is the only result that passes: any problem epubcheck reports appears in the
    // failure message.
    EXPECT_EQ(epubcheckProblems(bookPath()), QString());
}

// Named by each case's own name field, so a failure names the book that failed.
INSTANTIATE_TEST_SUITE_P(Books, BookValidity, ::testing::ValuesIn(kBooks),
                         [](const ::testing::TestParamInfo<BookCase> &info) {
                             return std::string(info.param.name);
                         });
