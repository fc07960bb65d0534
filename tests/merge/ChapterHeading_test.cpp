#include "merge/book/ChapterHeading.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct HeadingCase {
    const char16_t *line;
    bool heading;
};

class ChapterHeading : public ::testing::TestWithParam<HeadingCase> {};

} // namespace

TEST_P(ChapterHeading, toldFromTheLine)
{
    const QString line = QString::fromUtf16(GetParam().line);
    EXPECT_EQ(isChapterHeading(line), GetParam().heading) << line.toStdString();
    // The quick look at the bytes never refuses a heading.
    if (GetParam().heading) {
        EXPECT_TRUE(mayBeChapterHeading(line.toUtf8())) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChapterHeading,
    ::testing::Values(HeadingCase{u"第十二章 风雪", true}, HeadingCase{u"第12回", true},
                      HeadingCase{u"第１２回　夜奔", true}, HeadingCase{u"卷三", true},
                      HeadingCase{u"卷三 江湖", true}, HeadingCase{u"Chapter 12", true},
                      HeadingCase{u"CHAPTER XII: The Storm", true}, HeadingCase{u"序章", true},
                      HeadingCase{u"番外一", true}, HeadingCase{u"番外 2 归来", true},
                      HeadingCase{u"　　第一百零一章风雪山神庙  ", true},
                      HeadingCase{u"第二〇二三集", true}, HeadingCase{u"楔子", true},
                      HeadingCase{u"Prologue", true}, HeadingCase{u"尾声", true},
                      // The chapter order's names, read by the same rule.
                      HeadingCase{u"番外篇", true}, HeadingCase{u"后记二", true},
                      HeadingCase{u"后记：写在最后", true}, HeadingCase{u"上卷 风起", true},
                      HeadingCase{u"卷下", true}, HeadingCase{u"第壹贰章 夜", true},
                      HeadingCase{u"第叁拾回", true}, HeadingCase{u"十二回 夜战", true},
                      HeadingCase{u"Part IV", true}, HeadingCase{u"Preface", true},
                      HeadingCase{u"Book 2: Winter", true}, HeadingCase{u"终卷", true},
                      HeadingCase{u"三部曲的开头", false}, HeadingCase{u"上回说到那人", false},
                      HeadingCase{u"中国人", false}, HeadingCase{u"跋涉千里", false},
                      HeadingCase{u"Introductions are long", false},
                      // Sentences that begin like a heading.
                      HeadingCase{u"第一章的结尾我们已经知道了。", false},
                      HeadingCase{u"第一次见面时他说", false}, HeadingCase{u"序幕拉开了", false},
                      HeadingCase{u"Chapters are short", false},
                      HeadingCase{u"Part of the problem", false}, HeadingCase{u"第十二章", true},
                      HeadingCase{u"第十二章 他走了很远很远的路才终于来到了这座被大雪覆盖"
                                  u"的山神庙前面然后停下来看了看四周",
                                  false},
                      HeadingCase{u"", false}, HeadingCase{u"　　", false},
                      HeadingCase{u"第章", false}, HeadingCase{u"卷", false},
                      HeadingCase{u"卷起袖子", false}));

TEST(ChapterHeadingLook, readsOnlyTheLineATextBeginsWith)
{
    const auto text = [](const char16_t *line) {
        // Far more than a heading's bytes after the line.
        return (QString::fromUtf16(line) + QString(200, u'雪')).toUtf8();
    };
    // The line ends at its break, whatever follows.
    EXPECT_TRUE(mayBeChapterHeading(text(u"　第一章 风雪\n")));
    EXPECT_TRUE(mayBeChapterHeading(text(u"Chapter 3\r\n")));
    // A line too long for a heading, and one that begins with no heading's
    // first character.
    EXPECT_FALSE(mayBeChapterHeading(text(u"第一章")));
    EXPECT_FALSE(mayBeChapterHeading(text(u"风雪\n第一章\n")));
}

struct LookCase {
    const char16_t *line;
    bool mayBe;
};

class ChapterHeadingLookAtEnd : public ::testing::TestWithParam<LookCase> {};

// The look at the bytes refuses what isChapterHeading refuses at a line's end
// and by its length, whatever the line's break and what follows it.
TEST_P(ChapterHeadingLookAtEnd, refusesOnlyWhatIsNoHeading)
{
    const QString line = QString::fromUtf16(GetParam().line);
    for (const QString &after : {QString(), QStringLiteral("\n第一章"), QStringLiteral("\r\n")}) {
        const QByteArray text = (line + after).toUtf8();
        EXPECT_EQ(mayBeChapterHeading(text), GetParam().mayBe) << text.toStdString();
        if (!GetParam().mayBe) {
            EXPECT_FALSE(isChapterHeading(line)) << line.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChapterHeadingLookAtEnd,
    ::testing::Values(
        LookCase{u"一去二三里，烟村四五家。", false}, LookCase{u"千山鸟飞绝，", false},
        LookCase{u"三更半夜？　 ", false}, LookCase{u"上来！\t", false},
        LookCase{u"第一章。风雪", false},
        // Full-width marks that end no sentence, and blanks the bytes do not
        // tell: the line is decoded.
        LookCase{u"第一章：", true}, LookCase{u"第一章 风雪\u00A0", true},
        LookCase{u"第一章 风雪\u2003，\u2003", true}, LookCase{u"Chapter 7.", true},
        // kLongestHeading UTF-16 units, and one more; a character beyond the
        // Basic Multilingual Plane counts two.
        LookCase{u"Chapter 12345678901234567890123456789012", true},
        LookCase{u"Chapter 123456789012345678901234567890123", false},
        LookCase{u"第一章 风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪",
                 true},
        LookCase{
            u"第一章 风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风",
            false},
        LookCase{
            u"第一章 "
            u"\U0002000B风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风雪风",
            false},
        LookCase{u"Part 3 etc   ", true}, LookCase{u"第一章 风雪　　", true},
        // A letter opens a heading only as the first of a Latin word; case
        // folding beyond ASCII is left to the full rule.
        LookCase{u"Codename: sid", false}, LookCase{u"perl -pe 's/x/y/'", false},
        LookCase{u"verbose = 0", false}, LookCase{u"Bruce Perens", false},
        LookCase{u"CHAPTERS", true}, LookCase{u"vol. 3", true}, LookCase{u"side story 1", true},
        LookCase{u"Author's Note", true}, LookCase{u"Boo\u212A 2", true},
        LookCase{u"P\u00E1rt", true}));
