#include "merge/files/ChineseNumerals.h"
#include "merge/files/NaturalOrder.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A list of names in the order a reader wants them, and the locales in which
// that order must hold.
struct ChapterList {
    std::vector<const char *> locales;
    QStringList names;
};

struct ListInLocale {
    const ChapterList *list;
    const char *locale;
};

void PrintTo(const ListInLocale &c, std::ostream *os)
{
    *os << c.locale << ": " << c.list->names.first().toStdString() << "...";
}

QStringList inOrder(const QStringList &names, const QList<int> &positions)
{
    QStringList result;
    for (const int position : positions)
        result.append(names[position]);
    return result;
}

const std::vector<const char *> kEveryLocale{"zh_CN", "zh_TW", "en_US", "C"};

// Real namings of web novels' chapter files. Where no locale is named, the
// order is the same in all of them: numbers by value, front matter first and
// the closing words last do not depend on the collation.
const ChapterList kLists[] = {
    {kEveryLocale,
     {u"第1章.txt"_qs, u"第2章.txt"_qs, u"第10章.txt"_qs, u"番外一.txt"_qs, u"番外二.txt"_qs,
      u"番外十.txt"_qs}},
    {kEveryLocale, {u"正文 第1章 出山.txt"_qs, u"正文 第2章 下山.txt"_qs, u"完本感言.txt"_qs}},
    {kEveryLocale, {u"第一章.txt"_qs, u"第二章.txt"_qs, u"后记.txt"_qs}},
    {kEveryLocale, {u"第一卷（上）.txt"_qs, u"第一卷（中）.txt"_qs, u"第一卷（下）.txt"_qs}},
    {kEveryLocale, {u"第壹章.txt"_qs, u"第贰章.txt"_qs, u"第拾章.txt"_qs, u"第拾壹章.txt"_qs}},
    {kEveryLocale,
     {u"第十九章.txt"_qs, u"第廿章.txt"_qs, u"第廿一章.txt"_qs, u"第卅章.txt"_qs,
      u"第卌章.txt"_qs}},
    {kEveryLocale,
     {u"第1章.txt"_qs, u"第1.5章.txt"_qs, u"第2章.txt"_qs, u"第2.5章 插曲.txt"_qs,
      u"第10章.txt"_qs}},
    {kEveryLocale,
     {u"第十章.txt"_qs, u"第 十一 章.txt"_qs, u"第12章.txt"_qs, u"第　十三　章.txt"_qs}},
    {kEveryLocale,
     {u"卷一 第三章.txt"_qs, u"卷一 第十章.txt"_qs, u"卷二 第一章.txt"_qs, u"卷十 第二章.txt"_qs}},
    {kEveryLocale,
     {u"正文 第一卷 第3章.txt"_qs, u"正文 第一卷 第10章.txt"_qs, u"正文 第二卷 第1章.txt"_qs}},
    {kEveryLocale,
     {u"Vol.1 Chapter 3.txt"_qs, u"Vol.1 Chapter 10.txt"_qs, u"Vol 2 Chapter 1.txt"_qs}},
    // A whole book: the author's preface, the story's opening, volumes, the
    // story's end, extras by their numbers, the author's closing words.
    {kEveryLocale,
     {u"凡人修仙传 序言.txt"_qs, u"凡人修仙传 楔子.txt"_qs,
      u"凡人修仙传 第一卷 第1章 山边小村.txt"_qs, u"凡人修仙传 第一卷 第2章 青牛镇.txt"_qs,
      u"凡人修仙传 第一卷 后记.txt"_qs, u"凡人修仙传 第二卷 第1章.txt"_qs,
      u"凡人修仙传 尾声.txt"_qs, u"凡人修仙传 番外1.txt"_qs, u"凡人修仙传 番外2.txt"_qs,
      u"凡人修仙传 番外10.txt"_qs, u"凡人修仙传 后记.txt"_qs, u"凡人修仙传 完本感言.txt"_qs}},
    {kEveryLocale,
     {u"序章.txt"_qs, u"第一回.txt"_qs, u"第二回.txt"_qs, u"第貳拾回.txt"_qs, u"尾聲.txt"_qs,
      u"外傳 一.txt"_qs, u"後記.txt"_qs, u"結局感言.txt"_qs}},
    {kEveryLocale,
     {u"第一百九十九章.txt"_qs, u"第两百章.txt"_qs, u"第兩百零一章.txt"_qs, u"第貳佰零貳章.rtf"_qs,
      u"第二〇二三章.txt"_qs}},
    {kEveryLocale, {u"第９章.txt"_qs, u"第１０章.txt"_qs, u"第11章.txt"_qs}},
    {kEveryLocale,
     {u"第三章 上.txt"_qs, u"第三章 中.txt"_qs, u"第三章 下.txt"_qs, u"第四章 前.txt"_qs,
      u"第四章 后.txt"_qs, u"第5回（上）.txt"_qs, u"第5回（下）.txt"_qs, u"第6回.txt"_qs}},
    {kEveryLocale,
     {u"Prologue.txt"_qs, u"Chapter 1.txt"_qs, u"Chapter 2.txt"_qs, u"chapter 10.txt"_qs,
      u"Epilogue.txt"_qs, u"Extra 1.txt"_qs, u"Afterword.txt"_qs, u"Author's Note.txt"_qs}},
    {kEveryLocale,
     {u"第1章.txt"_qs, u"第01章.txt"_qs, u"第１章.txt"_qs, u"第一章.txt"_qs, u"第壹章.txt"_qs,
      u"第1章 上.txt"_qs}},
    // Where names hold no number, the collation decides: pinyin puts Han
    // before Latin and 第 (dì) before 附 (fù); the root order puts Latin first.
    {{"zh_CN"},
     {u"楔子 风起.txt"_qs, u"序章.txt"_qs, u"第0章.txt"_qs, u"第1章.txt"_qs, u"第3回.txt"_qs,
      u"第十一章.txt"_qs, u"第一千零一章.txt"_qs, u"附录.txt"_qs, u"Chapter 2.txt"_qs,
      u"chapter10.txt"_qs, u"Vol.3.txt"_qs, u"vol 20.rtf"_qs, u"番外.txt"_qs, u"后记.txt"_qs}},
    {{"en_US", "C"},
     {u"Preface.txt"_qs, u"1 intro.txt"_qs, u"2.txt"_qs, u"10.txt"_qs, u"Chapter 2.txt"_qs,
      u"chapter10.txt"_qs, u"Chapter 10 part 2.txt"_qs, u"Chapter 100.txt"_qs, u"Vol.3.txt"_qs,
      u"vol 20.rtf"_qs, u"第1章.txt"_qs, u"第二章.txt"_qs, u"第十章.txt"_qs, u"Epilogue.txt"_qs,
      u"番外.txt"_qs}},
};

std::vector<ListInLocale> listsInTheirLocales()
{
    std::vector<ListInLocale> cases;
    for (const ChapterList &list : kLists) {
        for (const char *locale : list.locales)
            cases.push_back({&list, locale});
    }
    return cases;
}

class ChapterOrderTest : public ::testing::TestWithParam<ListInLocale> {};

TEST_P(ChapterOrderTest, sortsShuffledChaptersAsAReaderWould)
{
    const NaturalOrder order{QString::fromLatin1(GetParam().locale)};
    const QStringList &expected = GetParam().list->names;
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
            // The key alone never says the opposite of the whole order.
            EXPECT_LE(order.sortKey(expected[i]), order.sortKey(expected[j]))
                << expected[i].toStdString() << " <= " << expected[j].toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ChapterOrderTest, ::testing::ValuesIn(listsInTheirLocales()),
                         [](const ::testing::TestParamInfo<ListInLocale> &info) {
                             return "list" + std::to_string(info.param.list - kLists) + "_"
                                    + info.param.locale;
                         });

TEST(NaturalOrder, chineseNumeralsCountOnlyInChapterForms)
{
    const NaturalOrder order{QStringLiteral("zh_CN")};
    // Read as numbers after 第, 卷 and 番外 and before a counter; inside a
    // word they are text, where pinyin puts 二 (èr) before 一 (yī).
    EXPECT_LT(order.compare(u"卷一.txt", u"卷二.txt"), 0);
    EXPECT_LT(order.compare(u"一卷.txt", u"二卷.txt"), 0);
    EXPECT_LT(order.compare(u"番外二.txt", u"番外十.txt"), 0);
    EXPECT_LT(order.compare(u"二国.txt", u"一国.txt"), 0);
    // The same number: digits before numerals, and the rest of the name decides first.
    EXPECT_GT(order.compare(u"第三卷.txt", u"第3卷.txt"), 0);
    EXPECT_LT(order.compare(u"第三卷.txt", u"第3卷 下.txt"), 0);
    // 下 in a word is no part of an item.
    EXPECT_LT(order.compare(u"第3卷 下山.txt", u"第3卷 上.txt"), 0);
}

TEST(NaturalOrder, sortsPathsByTheirFileNamesOnly)
{
    QStringList paths{u"/b/第10章.txt"_qs, u"/a/第2章.txt"_qs, u"/z/第1章.txt"_qs,
                      u"/c/第2章.txt"_qs,  u"第1章.txt"_qs,    u"/a/后记.txt"_qs};
    sortByFileName(paths, NaturalOrder(QStringLiteral("zh_CN")));
    EXPECT_EQ(paths, (QStringList{u"/z/第1章.txt"_qs, u"第1章.txt"_qs, u"/a/第2章.txt"_qs,
                                  u"/c/第2章.txt"_qs, u"/b/第10章.txt"_qs, u"/a/后记.txt"_qs}));
}

TEST(NaturalOrder, sortsRowsInPlaceByTheirNamesOnly)
{
    // The rows move in three cycles: three rows round, two swapped, one in place.
    QList<FileRow> rows{{u"/a/"_qs, u"第2章.txt"_qs},  {u"/b/"_qs, u"第10章.txt"_qs},
                        {u"/c/"_qs, u"第1章.txt"_qs},  {u"/d/"_qs, u"后记.txt"_qs},
                        {u"/e/"_qs, u"第11章.txt"_qs}, {u"/f/"_qs, u"后记 二.txt"_qs}};
    sortByFileName(rows, NaturalOrder(QStringLiteral("en_US")));
    QStringList paths;
    for (const FileRow &row : std::as_const(rows))
        paths.append(row.path());
    EXPECT_EQ(paths, (QStringList{u"/c/第1章.txt"_qs, u"/a/第2章.txt"_qs, u"/b/第10章.txt"_qs,
                                  u"/e/第11章.txt"_qs, u"/d/后记.txt"_qs, u"/f/后记 二.txt"_qs}));
}

TEST(NaturalOrder, defaultFollowsTheUsersCollationLocale)
{
    bool pinyin = false;
    {
        const LocaleScope chinese("zh_CN.UTF-8");
        // Pinyin: 番 (fān) after 第 (dì); by code point 番 comes first.
        pinyin = NaturalOrder().compare(u"第1章.txt", u"番茄.txt") < 0;
    }
    const LocaleScope plain("C");
    const bool codePoints = NaturalOrder().compare(u"番茄.txt", u"第1章.txt") < 0;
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
        {u"拾壹", "11", 0},
        {u"贰拾", "20", 0},
        {u"壹佰零貳", "102", 0},
        {u"叁仟肆佰伍拾陆", "3456", 0},
        {u"柒捌玖", "789", 0},
        {u"參陸", "36", 0},
        {u"廿", "20", 0},
        {u"廿一", "21", 0},
        {u"卅", "30", 0},
        {u"卅五", "35", 0},
        {u"卌", "40", 0},
        {u"一百廿", "120", 0},
    };
    for (const Numeral &c : cases) {
        int zeros = -1;
        EXPECT_EQ(chineseNumeralValue(QStringView(c.run), zeros), QByteArray(c.value))
            << QString::fromUtf16(c.run).toStdString();
        EXPECT_EQ(zeros, c.leadingZeros) << QString::fromUtf16(c.run).toStdString();
    }
}

} // namespace
