#include "merge/files/ChineseNumerals.h"
#include "merge/files/NaturalOrder.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct LocaleOrder {
    const char *locale;
    QStringList names; // in the order a reader wants them
};

void PrintTo(const LocaleOrder &c, std::ostream *os)
{
    *os << c.locale;
}

QStringList inOrder(const QStringList &names, const QList<int> &positions)
{
    QStringList result;
    for (const int position : positions)
        result.append(names[position]);
    return result;
}

class ChapterOrderTest : public ::testing::TestWithParam<LocaleOrder> {};

TEST_P(ChapterOrderTest, sortsShuffledChaptersAsAReaderWould)
{
    const NaturalOrder order{QString::fromLatin1(GetParam().locale)};
    const QStringList &expected = GetParam().names;
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    // Every other one moved to the back, so that no run stays reversed.
    for (qsizetype i = 0; i < shuffled.size() / 2; ++i)
        shuffled.move(i, shuffled.size() - 1);

    EXPECT_EQ(inOrder(shuffled, order.positionsInOrder(shuffled)), expected);
    QStringList descending = expected;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(inOrder(shuffled, order.positionsInOrder(shuffled, true)), descending);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(order.compare(expected[i], expected[i]), 0) << expected[i].toStdString();
        for (qsizetype j = i + 1; j < expected.size(); ++j) {
            EXPECT_LT(order.compare(expected[i], expected[j]), 0)
                << expected[i].toStdString() << " < " << expected[j].toStdString();
            EXPECT_GT(order.compare(expected[j], expected[i]), 0)
                << expected[j].toStdString() << " > " << expected[i].toStdString();
        }
    }
}

// Front matter first; the same number written four ways in a fixed order;
// full-width digits and Chinese numerals by value; Latin names by their
// numbers with case, spaces and dots aside; names with no number in their
// collation place: Chinese puts Han before Latin and 番外 (fān) and 后记 (hòu)
// after 第 (dì); the root order puts Latin first and Han by code point, 番
// before 第.
INSTANTIATE_TEST_SUITE_P(
    Locales, ChapterOrderTest,
    ::testing::Values(
        LocaleOrder{"zh_CN",
                    {u"楔子 风起.txt"_qs,    u"序章.txt"_qs,         u"第0章.txt"_qs,
                     u"第1章.txt"_qs,        u"第01章.txt"_qs,       u"第１章.txt"_qs,
                     u"第一章.txt"_qs,       u"第1章 上.txt"_qs,     u"第二章.txt"_qs,
                     u"第3回.txt"_qs,        u"第十章.txt"_qs,       u"第十一章.txt"_qs,
                     u"第１２章.txt"_qs,     u"第二十章.txt"_qs,     u"第一百零一章.txt"_qs,
                     u"第一百一十章.txt"_qs, u"第一千零一章.txt"_qs, u"番外.txt"_qs,
                     u"后记.txt"_qs,         u"Chapter 2.txt"_qs,    u"chapter10.txt"_qs,
                     u"Vol.3.txt"_qs,        u"vol 20.rtf"_qs}},
        LocaleOrder{"en_US",
                    {u"Preface.txt"_qs, u"1 intro.txt"_qs, u"2.txt"_qs, u"10.txt"_qs,
                     u"Chapter 2.txt"_qs, u"chapter10.txt"_qs, u"Chapter 10 part 2.txt"_qs,
                     u"Chapter 100.txt"_qs, u"Epilogue.txt"_qs, u"Vol.3.txt"_qs, u"vol 20.rtf"_qs,
                     u"番外.txt"_qs, u"第1章.txt"_qs, u"第二章.txt"_qs, u"第十章.txt"_qs}}));

TEST(NaturalOrder, chineseNumeralsCountOnlyInChapterForms)
{
    const NaturalOrder order{QStringLiteral("zh_CN")};
    // Read as numbers after 第 and before a counter; inside a word they are
    // text, where pinyin puts 二 (èr) before 一 (yī).
    EXPECT_LT(order.compare(u"卷一.txt", u"卷二.txt"), 0);
    EXPECT_LT(order.compare(u"一卷.txt", u"二卷.txt"), 0);
    EXPECT_LT(order.compare(u"二国.txt", u"一国.txt"), 0);
    // The same number: digits before numerals, and the rest of the name decides first.
    EXPECT_GT(order.compare(u"第三卷.txt", u"第3卷.txt"), 0);
    EXPECT_LT(order.compare(u"第三卷.txt", u"第3卷 下.txt"), 0);
}

TEST(NaturalOrder, sortsPathsByTheirFileNamesOnly)
{
    QStringList paths{u"/b/第10章.txt"_qs, u"/a/第2章.txt"_qs, u"/z/第1章.txt"_qs,
                      u"/c/第2章.txt"_qs, u"第1章.txt"_qs};
    sortByFileName(paths, NaturalOrder(QStringLiteral("zh_CN")));
    EXPECT_EQ(paths, (QStringList{u"/z/第1章.txt"_qs, u"第1章.txt"_qs, u"/a/第2章.txt"_qs,
                                  u"/c/第2章.txt"_qs, u"/b/第10章.txt"_qs}));
}

TEST(NaturalOrder, defaultFollowsTheUsersCollationLocale)
{
    bool pinyin = false;
    {
        const LocaleScope chinese("zh_CN.UTF-8");
        // Pinyin: 番 (fān) after 第 (dì); by code point 番 comes first.
        pinyin = NaturalOrder().compare(u"第1章.txt", u"番外.txt") < 0;
    }
    const LocaleScope plain("C");
    const bool codePoints = NaturalOrder().compare(u"番外.txt", u"第1章.txt") < 0;
    EXPECT_TRUE(pinyin);
    EXPECT_TRUE(codePoints);
}

struct Numeral {
    const char16_t *run;
    const char *value;
    int leadingZeros;
};

TEST(ChineseNumerals, readAsWrittenInChapterNames)
{
    const Numeral cases[] = {
        {u"零", "0", 0},
        {u"〇", "0", 0},
        {u"一", "1", 0},
        {u"十", "10", 0},
        {u"十二", "12", 0},
        {u"二十", "20", 0},
        {u"两百", "200", 0},
        {u"一百零一", "101", 0},
        {u"一百一十", "110", 0},
        {u"一百五", "150", 0},
        {u"三千二", "3200", 0},
        {u"一千零一", "1001", 0},
        {u"三万五", "35000", 0},
        {u"一万零一", "10001", 0},
        {u"十万", "100000", 0},
        {u"一亿五千万", "150000000", 0},
        {u"二〇二三", "2023", 0},
        {u"〇〇七", "7", 2},
        {u"零零", "0", 1},
        {u"萬", "10000", 0},
        {u"九九九九九九九九九亿亿亿", "1000000000000000000", 0},
    };
    for (const Numeral &c : cases) {
        int zeros = -1;
        EXPECT_EQ(chineseNumeralValue(QStringView(c.run), zeros), QByteArray(c.value))
            << QString::fromUtf16(c.run).toStdString();
        EXPECT_EQ(zeros, c.leadingZeros) << QString::fromUtf16(c.run).toStdString();
    }
}

} // namespace
