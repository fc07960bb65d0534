#include "merge/book/XmlText.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

struct TextCase {
    const char *line;
    const char *xml;
    bool visible;
};

class XmlText : public ::testing::TestWithParam<TextCase> {};

} // namespace

TEST_P(XmlText, escapesDropsAndTellsBlanks)
{
    QByteArray out = "<p>";
    const bool visible = appendXmlText(out, GetParam().line);
    EXPECT_EQ(out, QByteArray("<p>").append(GetParam().xml));
    EXPECT_EQ(visible, GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, XmlText,
    ::testing::Values(TextCase{"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d", true},
                      TextCase{"\xE3\x80\x80\xE3\x80\x80\xE9\x9B\xAA", // 　　雪
                               "\xE3\x80\x80\xE3\x80\x80\xE9\x9B\xAA", true},
                      TextCase{"a\x01\x08\x0B\x0C\x1F\tb", "a\tb", true},
                      TextCase{"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", // U+FFFE U+FFFF U+FFFD
                               "xyz\xEF\xBF\xBD", true},
                      TextCase{"\xEF\xBC\x81", "\xEF\xBC\x81", true}, // ！
                      TextCase{"\xE3\x80\x81", "\xE3\x80\x81", true}, // 、
                      TextCase{"say \"hi\"", "say \"hi\"", true}, TextCase{"", "", false},
                      TextCase{" \t\xE3\x80\x80 ", " \t\xE3\x80\x80 ", false},
                      TextCase{"\x01\x02", "", false}));

TEST(XmlTextOfTitle, escapesQuotesAndDropsLineBreaks)
{
    EXPECT_EQ(xmlText(u"a\"b\"&<c>\r\nd"), QByteArray("a&quot;b&quot;&amp;&lt;c&gt;d"));
}

namespace {

QByteArray written(QByteArrayView text, const char *readable, XmlScan scan)
{
    QByteArray out(5 * text.size(), '\0');
    out.resize(writeXmlText(out.data(), text, readable, scan) - out.constData());
    return out;
}

class XmlScanWay : public ::testing::TestWithParam<XmlScan> {};

} // namespace

// Each byte that asks for work, at every offset of a block of 64 bytes and at
// the very end, inside a line that a buffer goes on after: the way writes
// what the scalar way writes, and a line ends at its first break.
TEST_P(XmlScanWay, writesWhatTheScalarWayWritesAtEveryBlockEdge)
{
    if (!isSupported(GetParam()))
        GTEST_SKIP() << "not supported by this processor";
    const char *const specials[] = {"&",
                                    "<",
                                    ">",
                                    "\x01",
                                    "\t",
                                    "\xEF\xBF\xBE",
                                    "\xEF\xBF\xBF",
                                    "\xEF\xBF\xBD",
                                    "\xEF\xBC\x81",
                                    "\n",
                                    "\r"};
    for (const char *special : specials) {
        for (int offset = 0; offset <= 80; ++offset) {
            QByteArray buffer(offset, 'a');
            buffer.append(special).append(QByteArray(80 - offset, 'b')).append("<&\n<&");
            const QByteArrayView text = QByteArrayView(buffer).first(buffer.size() - 5);
            const char *const readable = buffer.constData() + buffer.size();
            const QByteArray expected = written(text, nullptr, XmlScan::Scalar);
            ASSERT_EQ(written(text, readable, GetParam()), expected) << offset << ' ' << special;
            ASSERT_EQ(written(text, nullptr, GetParam()), expected) << offset << ' ' << special;

            QByteArray line(5 * buffer.size(), '\0');
            const char *lineEnd = nullptr;
            line.resize(writeXmlLine(line.data(), text, readable, GetParam(), &lineEnd)
                        - line.constData());
            const bool isBreak = *special == '\n' || *special == '\r';
            EXPECT_EQ(lineEnd, isBreak ? text.data() + offset : text.end());
            EXPECT_EQ(line, isBreak ? QByteArray(offset, 'a') : expected);
        }
    }
}

namespace {

using Characters = std::array<std::uint64_t, 0x10000 / 64>;

// Lines beginning with 第 or 'C' need a look, unless the line is short.
const Characters &lookAtSome()
{
    static const Characters set = [] {
        Characters bits{};
        for (const char32_t c : {U'第', U'C'})
            bits[c / 64] |= std::uint64_t(1) << (c % 64);
        return bits;
    }();
    return set;
}

bool longerThanThree(QByteArrayView lineOn)
{
    const qsizetype end = lineOn.indexOf('\n');
    return (end < 0 ? lineOn.size() : end) > 3;
}

struct Paragraphs {
    QByteArray xml;
    qsizetype next; // where the writer stopped, in the text
};

Paragraphs paragraphs(QByteArrayView text, XmlScan scan, qsizetype limit = 1 << 20,
                      qsizetype sliceBytes = 1 << 10)
{
    QByteArray buffer = text.toByteArray() + "\nmore"; // readable beyond the text
    text = QByteArrayView(buffer).first(text.size());
    QByteArray out(limit + 5 * sliceBytes + 128, '\0');
    const XmlParagraphs written = writeXmlParagraphs(out.data(), out.constData() + limit, text,
                                                     buffer.constData() + buffer.size(), sliceBytes,
                                                     lookAtSome(), longerThanThree, scan);
    out.resize(written.out - out.constData());
    return {out, written.next - text.data()};
}

// A line as a book writes it the careful way.
QByteArray paragraph(QByteArrayView line)
{
    QByteArray out(5 * line.size() + 8, '\0');
    const char *end = nullptr;
    char *p = writeXmlLine(out.data(), line, nullptr, XmlScan::Scalar, &end);
    out.resize(p - out.constData());
    return "<p>" + out + "</p>\n";
}

} // namespace

// Every byte that asks for work, at every offset of a block and with every
// break: the lines come out as the careful way writes them, and lines
// without text make no paragraph.
TEST_P(XmlScanWay, writesPlainLinesAsTheCarefulWayDoes)
{
    if (!isSupported(GetParam()))
        GTEST_SKIP() << "not supported by this processor";
    const char *const specials[] = {
        "&",           "<", ">", "\x01", "\t", "\xEF\xBF\xBE", "\xEF\xBF\xBD", "\xE3\x80\x80",
        "\xE4\xB8\x80"};
    const char *const breaks[] = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
    for (const char *special : specials) {
        for (const char *lineBreak : breaks) {
            QByteArray text;
            QByteArray expected;
            for (int offset = 0; offset <= 70; ++offset) {
                const QByteArray line = "x" + QByteArray(offset, 'a') + special + "b";
                text += line + lineBreak;
                expected += paragraph(line);
            }
            text += "\xE6\x9C\xAB"; // a last line without a break
            expected += paragraph("\xE6\x9C\xAB");
            const Paragraphs written = paragraphs(text, GetParam());
            ASSERT_EQ(written.xml, expected) << special << ' ' << lineBreak;
            EXPECT_EQ(written.next, text.size());
        }
    }
}

// Each line the careful way must look at stops the writer at its start,
// after the lines before it, written.
TEST_P(XmlScanWay, leavesEachLineThatNeedsALookAtItsStart)
{
    if (!isSupported(GetParam()))
        GTEST_SKIP() << "not supported by this processor";
    const QByteArray before = "one\r\n\n&two\n\xE4\xB8\x80\n";
    const QByteArray beforeXml = paragraph("one") + paragraph("&two") + paragraph("\xE4\xB8\x80");
    const struct {
        QByteArray line;
        const char *why;
    } cases[] = {
        {"\x01x", "a control"},
        {" \t\xE3\x80\x80\x01x", "a control after blanks"},
        {"\xEF\xBB\xBFx", "EF"},
        {"\xF0\x9F\x98\x80", "four bytes"},
        {"\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0", "a heading's first character, looked at"},
        {"Chapter", "a heading's first letter, looked at"},
        {"\xE3\x80\x80"
         "Chapter",
         "the same after U+3000"},
        {"x" + QByteArray(2000, 'a'), "longer than a slice"},
        {"x" + QByteArray(1021, 'a')
             + "\xEF\xBF\xBF"
               "b",
         "past a slice in a dropped character"},
    };
    for (const auto &c : cases) {
        const Paragraphs written =
            paragraphs(QByteArray(before + c.line + "\nafter\n"), GetParam());
        EXPECT_EQ(written.xml, beforeXml) << c.why;
        EXPECT_EQ(written.next, before.size()) << c.why;
    }
    // Looked at and let through; indented lines, their blanks kept; lines of
    // blanks, passed over; a line as long as a slice but for its break.
    const QByteArray through =
        "Cat\n \t\xE3\x80\x80x\n \t\xE3\x80\x80\r\n\tC<\n" + QByteArray(1023, 'a') + "\n  ";
    const Paragraphs written = paragraphs(through, GetParam());
    EXPECT_EQ(written.xml, paragraph("Cat") + paragraph(" \t\xE3\x80\x80x") + paragraph("\tC<")
                               + paragraph(QByteArray(1023, 'a')));
    EXPECT_EQ(written.next, through.size());
}

TEST_P(XmlScanWay, writesNoLineOnceItsLimitIsReached)
{
    if (!isSupported(GetParam()))
        GTEST_SKIP() << "not supported by this processor";
    const QByteArray text = "abc\ndef\n\nghi\n";
    // "<p>abc</p>\n" is 11 bytes: def starts below a limit of 12, ghi past
    // it, after the line without text, which is passed over.
    const Paragraphs written = paragraphs(text, GetParam(), 12);
    EXPECT_EQ(written.xml, paragraph("abc") + paragraph("def"));
    EXPECT_EQ(written.next, 9);
}

std::string nameOf(const ::testing::TestParamInfo<XmlScan> &info)
{
    const char *const names[] = {"Scalar", "Sse2", "Avx2", "Avx512"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, XmlScanWay,
                         ::testing::Values(XmlScan::Scalar, XmlScan::Sse2, XmlScan::Avx2,
                                           XmlScan::Avx512),
                         nameOf);

TEST(XmlTextVisible, aLineOfBlanksEndsAtItsBreak)
{
    const QByteArray text = " \t\xE3\x80\x80\x01\r\nx";
    EXPECT_EQ(firstVisible(text), text.constData() + 6);
    EXPECT_FALSE(hasVisibleText(text));
    const QByteArray comma = " \xE3\x80\x81"; // 、 begins as U+3000 does
    EXPECT_EQ(firstVisible(comma), comma.constData() + 1);
}
