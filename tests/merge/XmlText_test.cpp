#include "merge/book/XmlText.h"

#include <QByteArray>

#include <gtest/gtest.h>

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
