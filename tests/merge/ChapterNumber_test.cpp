/*
 * Reads each line of a table with chapterHeadingOf and checks the result: whether a heading is
 * found and, when one is, which part of the book it opens, its number, the word that counts it,
 * and where its title begins. The cases cover Chinese numerals in their common and formal forms,
 * full-width digits, Roman numerals, decimal numbers and volume words such as 上 and 下. They also
 * include lines that merely begin like a heading. Each case is traced by its line, so a failure
 * names the line.
 */
#include "merge/files/ChapterNumber.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One expected reading: number is the number as text, counter the word that counts it, and title
// what remains of the line from titleStart on.
struct Heading {
    const char16_t *text;
    bool found;
    BookPart part;
    const char *number; // "" when the heading has none
    const char16_t *counter;
    const char16_t *title;
};

TEST(ChapterNumber, readsTheHeadingALineOrNameOpensWith)
{
    // Cases worth tracing: "第０１２集" gives "12" with the leading zero gone, "上卷" gives 1 and "卷下"
    // gives 3, and "番外 第3章 重逢" is an Extra with no number of its own, whose title keeps the inner
    // chapter heading whole.
    const Heading cases[] = {
        {u"第十二章 风雪", true, BookPart::Chapter, "12", u"章", u"风雪"},
        {u"第12回", true, BookPart::Chapter, "12", u"回", u""},
        {u"  第 十一 章：归来", true, BookPart::Chapter, "11", u"章", u"归来"},
        {u"第廿一章", true, BookPart::Chapter, "21", u"章", u""},
        {u"第拾壹節 夜", true, BookPart::Chapter, "11", u"節", u"夜"},
        {u"第1.5章 插曲", true, BookPart::Chapter, "1.5", u"章", u"插曲"},
        {u"第０１２集", true, BookPart::Chapter, "12", u"集", u""},
        {u"卷三", true, BookPart::Chapter, "3", u"卷", u""},
        {u"卷三 江湖", true, BookPart::Chapter, "3", u"卷", u"江湖"},
        {u"十二回 夜战", true, BookPart::Chapter, "12", u"回", u"夜战"},
        {u"Chapter 7: Snow", true, BookPart::Chapter, "7", u"Chapter", u"Snow"},
        {u"Vol. 2", true, BookPart::Chapter, "2", u"Vol", u""},
        {u"CHAPTER XII: The Storm", true, BookPart::Chapter, "12", u"CHAPTER", u"The Storm"},
        {u"Part iv", true, BookPart::Chapter, "4", u"Part", u""},
        {u"上卷 风起", true, BookPart::Chapter, "1", u"卷", u"风起"},
        {u"卷下", true, BookPart::Chapter, "3", u"卷", u""},
        {u"第壹贰章", true, BookPart::Chapter, "12", u"章", u""},
        {u"终卷", true, BookPart::Epilogue, "", u"", u""},
        {u"番外一", true, BookPart::Extra, "1", u"", u""},
        {u"番外 第3章 重逢", true, BookPart::Extra, "", u"", u"第3章 重逢"},
        {u"后记", true, BookPart::Afterword, "", u"", u""},
        {u"序章 风起", true, BookPart::Prologue, "", u"", u"风起"},
        {u"Epilogue", true, BookPart::Epilogue, "", u"", u""},
        {u"风雪", false, BookPart::Chapter, "", u"", u""},
        {u"第一次见面", false, BookPart::Chapter, "", u"", u""},
        {u"2023年", false, BookPart::Chapter, "", u"", u""},
        {u"Chapters", false, BookPart::Chapter, "", u"", u""},
        {u"序列", false, BookPart::Chapter, "", u"", u""},
        {u"中国", false, BookPart::Chapter, "", u"", u""},
        {u"Part of it", false, BookPart::Chapter, "", u"", u""},
        {u"", false, BookPart::Chapter, "", u"", u""},
    };
    for (const Heading &c : cases) {
        const QStringView text(c.text);
        SCOPED_TRACE(text.toString().toStdString());
        const std::optional<ChapterHeading> heading = chapterHeadingOf(text);
        // ASSERT, not EXPECT: once found is wrong, the other fields mean nothing, so this case's
        // checks end here.
        ASSERT_EQ(heading.has_value(), c.found);
        if (!heading)
            continue;
        EXPECT_EQ(heading->part, c.part);
        // A heading without a number compares as the empty string, which matches the "" in the
        // table.
        EXPECT_EQ(heading->number ? heading->number->value : QByteArray(), QByteArray(c.number));
        EXPECT_EQ(heading->counter.toString(), QString::fromUtf16(c.counter));
        // titleStart is an index into the text that was read, so slicing there gives the title as
        // it stands in the line.
        EXPECT_EQ(text.sliced(heading->titleStart).toString(), QString::fromUtf16(c.title));
    }
}

} // namespace
