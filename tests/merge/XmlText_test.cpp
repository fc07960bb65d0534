#include "merge/book/XmlText.h"

#include <QByteArray>

#include <gtest/gtest.h>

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
