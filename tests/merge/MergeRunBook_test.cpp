/*
 * Runs whole merges into an EPUB book through BookRunTest and checks what the archive holds: the
 * contents list, each page's body, the spine and metadata in package.opf, the ZIP layout, the
 * content identifier, and what a stop or a failure leaves in the folder. Each test writes its
 * inputs with writeFile, runs merge, checks the outcome, then reads the book back with contents,
 * page, entry, identifier and book. m_settings and m_pump are changed between runs or during one
 * to show which options a book honours.
 */
#include "BookRunTest.h"

#include "support/QtPrinters.h"

namespace {

// Text comes before any heading, lines end in CRLF, one line is blank and one holds only spaces,
// and two headings take different forms; the last line holds <, > and &. The expected pages show
// the blank and space-only lines giving no paragraph, while the leading full-width spaces stay
// inside the paragraph.
const QString kNovel = QStringLiteral("　　楔子里的一句话。\r\n"
                                      "\r\n"
                                      "第一章 风雪\r\n"
                                      "　　雪下了一夜。\r\n"
                                      "   \r\n"
                                      "第2回\r\n"
                                      "“<走>” & 停\r\n");

} // namespace

// Three files give five pages. The first file's text before its first heading fills its own page
// under the file's entry, each heading opens a page one level below it, and page numbers run on
// across files. The empty file still gets an entry and an empty page.
TEST_F(BookRunTest, eachFileIsAnEntryWithItsHeadingsUnderIt)
{
    // 后记.TXT has an upper-case extension, yet its entry reads 后记: the extension is dropped
    // whatever its case.
    const QList<FileRow> rows = {writeFile(QStringLiteral("卷一.txt"), kNovel.toUtf8()),
                                 writeFile(QStringLiteral("后记.TXT"), "完\n"),
                                 writeFile(QStringLiteral("空.txt"), "")};
    expectDone(merge(rows));
    // Entries are indented two spaces per level, and a heading's entry is its whole line, so 风雪
    // after the space stays in the title.
    EXPECT_EQ(contents(), QStringList({QStringLiteral("chapter1.xhtml 卷一"),
                                       QStringLiteral("  chapter2.xhtml 第一章 风雪"),
                                       QStringLiteral("  chapter3.xhtml 第2回"),
                                       QStringLiteral("chapter4.xhtml 后记"),
                                       QStringLiteral("chapter5.xhtml 空")}));
    EXPECT_EQ(page(1), QStringList({QStringLiteral("<p>　　楔子里的一句话。</p>")}));
    EXPECT_EQ(page(2), QStringList({QStringLiteral("<h2>第一章 风雪</h2>"),
                                    QStringLiteral("<p>　　雪下了一夜。</p>")}));
    // The quotation marks pass through unchanged, while <, > and & become entity references.
    EXPECT_EQ(page(3), QStringList({QStringLiteral("<h2>第2回</h2>"),
                                    QStringLiteral("<p>“&lt;走&gt;” &amp; 停</p>")}));
    EXPECT_EQ(page(4), QStringList({QStringLiteral("<p>完</p>")}));
    EXPECT_EQ(page(5), QStringList());
    // Five pages were expected, so no sixth may exist; entry gives <missing> for a name the
    // archive lacks.
    EXPECT_EQ(entry("EPUB/chapter6.xhtml"), "<missing>");
}

// With no text before the first heading, the file's entry and 第一章 share chapter1.xhtml. No empty
// page is made, so b.txt lands on chapter3 rather than chapter4.
TEST_F(BookRunTest, aFileThatOpensWithAHeadingHasNoEmptyFirstPage)
{
    const QList<FileRow> rows = {writeFile(QStringLiteral("a.txt"), "第一章\n一\n第二章\n二\n"),
                                 writeFile(QStringLiteral("b.txt"), "b\n")};
    expectDone(merge(rows));
    EXPECT_EQ(contents(),
              QStringList(
                  {QStringLiteral("chapter1.xhtml a"), QStringLiteral("  chapter1.xhtml 第一章"),
                   QStringLiteral("  chapter2.xhtml 第二章"), QStringLiteral("chapter3.xhtml b")}));
}

// A long file without headings is split into pages but keeps a single entry, which is why 后记
// points at chapter4.
TEST_F(BookRunTest, aLongChapterGoesOnInPagesOfBoundedSizeWithoutEntries)
{
    // About 600 KiB without a heading: three pages, cut between paragraphs.
    QByteArray text;
    QStringList paragraphs;
    for (int line = 0; line < 3000; ++line) {
        // Each line holds about 199 UTF-8 bytes: the two full-width spaces, 第, 段 and ， at three
        // bytes each (15), up to four digits, 60 雪 at three bytes (180) and a newline. 3000 lines
        // come to about 597,000 bytes, and none of them shows up as a contents entry.
        const QString paragraph = QStringLiteral("　　第%1段，").arg(line) + QString(60, u'雪');
        text += paragraph.toUtf8() + '\n';
        paragraphs.append(QStringLiteral("<p>") + paragraph + QStringLiteral("</p>"));
    }
    expectDone(merge({writeFile(QStringLiteral("全本.txt"), text),
                      writeFile(QStringLiteral("后记.txt"), "完\n")}));
    EXPECT_EQ(contents(), QStringList({QStringLiteral("chapter1.xhtml 全本"),
                                       QStringLiteral("chapter4.xhtml 后记")}));
    // Joined, the three pages give back every paragraph in order, so a cut never splits one and
    // none is lost.
    EXPECT_EQ(page(1) + page(2) + page(3), paragraphs);
    // 260 << 10 is 266,240 bytes. Two such pages hold at most 532,480 bytes, less than the text,
    // so the cap itself forces a third page.
    for (const char *name : {"EPUB/chapter1.xhtml", "EPUB/chapter2.xhtml", "EPUB/chapter3.xhtml"})
        EXPECT_LE(entry(name).size(), 260 << 10) << name;
    // The reading order has every page, in order.
    static const QRegularExpression itemref(QStringLiteral("<itemref idref=\"([^\"]+)\""));
    QStringList spine;
    // Collects each itemref's idref in document order. Pages without an entry of their own must
    // still be in the reading order.
    for (auto match = itemref.globalMatch(QString::fromUtf8(entry("EPUB/package.opf")));
         match.hasNext();)
        spine.append(match.next().captured(1));
    EXPECT_EQ(spine, QStringList({QStringLiteral("chapter1"), QStringLiteral("chapter2"),
                                  QStringLiteral("chapter3"), QStringLiteral("chapter4")}));
}

// With withFileName off, a file's name appears only in the contents. With it on, each file's page
// opens with the name as an h1, ahead of its text or its own h2 headings.
TEST_F(BookRunTest, theNameLineBoxPrintsTheTitleAsTheFirstHeading)
{
    for (const bool printed : {false, true}) {
        m_settings.withFileName = printed;
        expectDone(merge({writeFile(QStringLiteral("a.txt"), "x\n"),
                          writeFile(QStringLiteral("b.txt"), "第一章\ny\n")}));
        const QStringList first =
            printed ? QStringList{QStringLiteral("<h1>a</h1>"), QStringLiteral("<p>x</p>")}
                    : QStringList{QStringLiteral("<p>x</p>")};
        EXPECT_EQ(page(1), first) << printed;
        EXPECT_EQ(contents().first(), QStringLiteral("chapter1.xhtml a")) << printed;
        EXPECT_EQ(page(2).first(),
                  printed ? QStringLiteral("<h1>b</h1>") : QStringLiteral("<h2>第一章</h2>"));
    }
}

// In a book, the blank line after each file and duplicate removal have no effect. Pages and
// identifier are the same with both on as with both off, even though a.txt repeats the line x.
TEST_F(BookRunTest, theBlankLineBoxAndDuplicateRemovalChangeNothing)
{
    const QList<FileRow> rows = {writeFile(QStringLiteral("a.txt"), "x\nx\n"),
                                 writeFile(QStringLiteral("b.txt"), "y\n")};
    expectDone(merge(rows));
    const QString plain = identifier();
    const QStringList pages = page(1) + page(2);
    m_settings.withBlankLine = true;
    m_settings.withoutDuplicates = true;
    expectDone(merge(rows));
    EXPECT_EQ(page(1) + page(2), pages);
    EXPECT_EQ(identifier(), plain);
}

// EPUB requires mimetype as the first entry, stored, so its local header is read at fixed offsets.
TEST_F(BookRunTest, mimetypeComesFirstStoredWithoutExtraFieldAndNothingIsCompressed)
{
    expectDone(merge(
        {writeFile(QStringLiteral("a.txt"), "a\n"), writeFile(QStringLiteral("b.txt"), "b\n")}));
    const QByteArray bytes = readFile(QStringLiteral("all.epub"));
    // A local file header: signature, then method at 8, name and extra
    // field lengths at 26 and 28, the name at 30.
    ASSERT_GE(bytes.size(), 58);
    EXPECT_EQ(bytes.first(4), QByteArray("PK\x03\x04", 4));
    EXPECT_EQ(bytes.mid(8, 2), QByteArray(2, '\0'));
    // Name length 8 and extra field length 0, each as two little-endian bytes. 8 bytes of name
    // plus the 20-byte content make the 28 read from offset 30, hence at least 58 bytes.
    EXPECT_EQ(bytes.mid(26, 4), QByteArray("\x08\x00\x00\x00", 4));
    EXPECT_EQ(bytes.mid(30, 28), "mimetypeapplication/epub+zip");
    // The other entries are deflate's stored blocks: nothing is compressed.
    qsizetype entryBytes = 0;
    // The other entries use method 8 but hold stored blocks. Their headers and the central
    // directory then make the archive larger than the sum of their contents, which real
    // compression could undo.
    for (const ZipEntry &entry : book()) {
        EXPECT_EQ(entry.method, entry.name == "mimetype" ? 0 : 8) << entry.name.toStdString();
        entryBytes += entry.bytes.size();
    }
    EXPECT_GT(bytes.size(), entryBytes);
}

TEST_F(BookRunTest, metadataHasTitleAuthorLanguageAndModificationTime)
{
    struct Case {
        const char *locale;
        const char *language;
    };
    // The dc:language tag follows the locale: zh_CN and zh_TW give zh-CN and zh-TW, en_US gives
    // en-US, and C gives und. The und case also runs without an author, and then dc:creator must
    // be absent.
    for (const Case &c : {Case{"zh_CN.UTF-8", "zh-CN"}, Case{"en_US.UTF-8", "en-US"},
                          Case{"C", "und"}, Case{"zh_TW.Big5", "zh-TW"}}) {
        pinLocale(c.locale);
        // The & must come out escaped in dc:title.
        m_settings.title = QStringLiteral("雪 & 山");
        m_settings.author =
            c.language == QByteArrayView("und") ? QString() : QStringLiteral("某人");
        expectDone(merge({writeFile(QStringLiteral("a.txt"), "a\n"),
                          writeFile(QStringLiteral("b.txt"), "b\n")}));
        const QByteArray package = entry("EPUB/package.opf");
        EXPECT_TRUE(package.contains(
            QByteArray("<dc:language>" + QByteArray(c.language) + "</dc:language>")))
            << c.locale;
        EXPECT_TRUE(package.contains("<dc:title>雪 &amp; 山</dc:title>"));
        EXPECT_EQ(package.contains("<dc:creator>某人</dc:creator>"), !m_settings.author.isEmpty());
        // The modification time is UTC to the second, ending in Z.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("<meta property=\"dcterms:modified\">"
                                              "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</meta>"))
                .match(QString::fromUtf8(package))
                .hasMatch());
    }
    // Without a title, the output's name.
    m_settings.title.clear();
    // row only names files; a.txt and b.txt are left over from the loop. Without a title, dc:title
    // falls back to the output name all.
    expectDone(merge({row(QStringLiteral("a.txt")), row(QStringLiteral("b.txt"))}));
    EXPECT_TRUE(entry("EPUB/package.opf").contains("<dc:title>all</dc:title>"));
}

// The urn:uuid identifier depends on the text alone. Two runs over the same files match despite a
// new modification time, and changed content gives a new identifier.
TEST_F(BookRunTest, theIdentifierFollowsTheContentOnly)
{
    const QList<FileRow> rows = {writeFile(QStringLiteral("a.txt"), "a\n"),
                                 writeFile(QStringLiteral("b.txt"), "b\n")};
    expectDone(merge(rows));
    const QString first = identifier();
    EXPECT_TRUE(first.startsWith(u"urn:uuid:")) << first.toStdString();
    expectDone(merge(rows));
    EXPECT_EQ(identifier(), first);
    // Overwrites b.txt in place, so rows still names it.
    writeFile(QStringLiteral("b.txt"), "c\n");
    expectDone(merge(rows));
    EXPECT_NE(identifier(), first);
}

// Under an ANSI output with detection on, five files give identical pages: GBK, UTF-16LE and
// UTF-16BE with a mark, and UTF-8 with and without one.
TEST_F(BookRunTest, everyInputEncodingGivesTheSameText)
{
    const QString text = QStringLiteral("第一章 雪\r\n　　“你好”\r\n");
    m_settings.textEncoding = Encoding::Ansi; // GBK here
    m_settings.detectEncodings = true;
    const QList<FileRow> rows = {writeFile(QStringLiteral("1.txt"), encoded(936, text)),
                                 writeFile(QStringLiteral("2.txt"), encoded(1200, text, true)),
                                 writeFile(QStringLiteral("3.txt"), encoded(1201, text, true)),
                                 writeFile(QStringLiteral("4.txt"), encoded(65001, text, true)),
                                 writeFile(QStringLiteral("5.txt"), encoded(65001, text))};
    expectDone(merge(rows));
    const QStringList expected = {QStringLiteral("<h2>第一章 雪</h2>"),
                                  QStringLiteral("<p>　　“你好”</p>")};
    // Each file opens with a heading, so each fills exactly one page, and page n belongs to file
    // n.
    for (int number = 1; number <= 5; ++number)
        EXPECT_EQ(page(number), expected) << number;
}

// The stop is requested at the second checkpoint. The outcome is Stopped, the old all.epub keeps
// its bytes, no stray file is left beside it, and no error is reported.
TEST_F(BookRunTest, aStopLeavesTheOldFileAndNothingElse)
{
    writeFile(QStringLiteral("all.epub"), "old");
    const QList<FileRow> rows = {writeFile(QStringLiteral("a.txt"), "a\n"),
                                 writeFile(QStringLiteral("b.txt"), "b\n")};
    int pumps = 0;
    m_pump = [&]() {
        if (++pumps == 2)
            m_stop.request_stop();
    };
    EXPECT_EQ(merge(rows).outcome, RunOutcome::Stopped);
    EXPECT_EQ(readFile(QStringLiteral("all.epub")), "old");
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("a.txt"), QStringLiteral("all.epub"),
                                            QStringLiteral("b.txt")}));
    EXPECT_TRUE(m_errors.isEmpty());
}

// The run fails with a create error, reported once, and the folder holds only the two inputs.
TEST_F(BookRunTest, aMissingFolderFailsWithoutWritingAnything)
{
    m_settings.folder = path(QStringLiteral("missing"));
    const MergeResult result = merge(
        {writeFile(QStringLiteral("a.txt"), "a\n"), writeFile(QStringLiteral("b.txt"), "b\n")});
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_TRUE(result.errorText.startsWith(u"ClassName: EFCreateError\r"))
        << result.errorText.toStdString();
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}
