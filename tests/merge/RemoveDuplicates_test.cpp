/*
 * Tests RemoveDuplicateLines, which sorts a LineList in place by a Collation and keeps only the
 * first line met of each group the collation calls equal. The helpers turn string lists into
 * LineLists and back and run it under a given locale. ScopedEnv sets locale variables, so the
 * overload without a collation can be seen taking the locale from Collation::userLocaleId. Across
 * locales the tests require that case and full-width forms are ignored while spaces, punctuation,
 * accents and digits still tell lines apart. A shortcut that groups ASCII lines by case must give
 * what the collator itself says.
 */
#include "merge/dedup/Collation.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/text/LineList.h"
#include "support/QtPrinters.h"
#include "support/RemoveDuplicateLines.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <optional>

namespace {

LineList lineList(const QStringList &texts)
{
    LineList lines;
    for (const QString &text : texts)
        lines.append(text);
    return lines;
}

QStringList texts(const LineList &lines)
{
    QStringList result;
    for (qsizetype i = 0; i < lines.count(); ++i)
        result.append(lines.at(i).toString());
    return result;
}

QStringList removeDuplicates(const QStringList &input, const char *locale = "en_US")
{
    LineList lines = lineList(input);
    const Collation collation{QByteArray(locale)};
    RemoveDuplicateLines(lines, collation);
    return texts(lines);
}

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
public:
    // Keeps the old value only if the variable was set, so the destructor can tell set-to-empty
    // from unset; a null value unsets the variable.
    ScopedEnv(const char *name, const char *value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals passed
    // here do.
    const char *m_name;
    std::optional<QByteArray> m_old;
};

} // namespace

TEST(RemoveDuplicatesTest, keepsTheFirstOfCaseEqualLinesInListOrder)
{
    EXPECT_EQ(removeDuplicates(
                  {QStringLiteral("APPLE"), QStringLiteral("apple"), QStringLiteral("Apple")}),
              QStringList{QStringLiteral("APPLE")});
    EXPECT_EQ(removeDuplicates(
                  {QStringLiteral("apple"), QStringLiteral("APPLE"), QStringLiteral("Apple")}),
              QStringList{QStringLiteral("apple")});
}

TEST(RemoveDuplicatesTest, sortsAndKeepsOneOfEachCaseGroup)
{
    // The null QString sorts first, and of A/a and b/B only the first met, A and b, remain.
    EXPECT_EQ(removeDuplicates({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"),
                                QStringLiteral("B"), QString()}),
              (QStringList{QString(), QStringLiteral("A"), QStringLiteral("b")}));
}

TEST(RemoveDuplicatesTest, spacesCount)
{
    // Lines of spaces alone stay apart by their count and sort by length after the empty line.
    EXPECT_EQ(removeDuplicates({QStringLiteral("     "), QString(), QStringLiteral(" ")}),
              (QStringList{QString(), QStringLiteral(" "), QStringLiteral("     ")}));
    EXPECT_EQ(removeDuplicates({QStringLiteral("a b"), QStringLiteral("ab")}).size(), 2);
}

TEST(RemoveDuplicatesTest, fiveSpaceLinesCollapseToOne)
{
    const QString five = QStringLiteral("     ");
    EXPECT_EQ(removeDuplicates({QStringLiteral("x"), five, QStringLiteral("y"), five,
                                QStringLiteral("X"), five}),
              (QStringList{five, QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(RemoveDuplicatesTest, fullWidthLettersEqualTheirPlainForms)
{
    EXPECT_EQ(removeDuplicates({QStringLiteral("abc"), QStringLiteral("ＡＢＣ")}),
              QStringList{QStringLiteral("abc")});
}

TEST(RemoveDuplicatesTest, accentsAndPunctuationCount)
{
    // Only RÉSUMÉ goes, as a case form of résumé; the hyphen and the accents keep the other three
    // apart.
    EXPECT_EQ(removeDuplicates({QStringLiteral("resume"), QStringLiteral("résumé"),
                                QStringLiteral("re-sume"), QStringLiteral("RÉSUMÉ")}),
              (QStringList{QStringLiteral("re-sume"), QStringLiteral("resume"),
                           QStringLiteral("résumé")}));
}

TEST(RemoveDuplicatesTest, chineseSortsInPinyinOrderUnderChineseLocale)
{
    const QStringList words{QStringLiteral("中国"), QStringLiteral("北京"), QStringLiteral("安徽"),
                            QStringLiteral("上海")};
    EXPECT_EQ(removeDuplicates(words, "zh_CN"),
              (QStringList{QStringLiteral("安徽"), QStringLiteral("北京"), QStringLiteral("上海"),
                           QStringLiteral("中国")}));
    // Without Chinese rules, Han characters follow their code points.
    EXPECT_EQ(removeDuplicates(words, "en_US"),
              (QStringList{QStringLiteral("上海"), QStringLiteral("中国"), QStringLiteral("北京"),
                           QStringLiteral("安徽")}));
}

TEST(RemoveDuplicatesTest, emptyListStaysEmpty)
{
    EXPECT_TRUE(removeDuplicates({}).isEmpty());
}

TEST(RemoveDuplicatesTest, manyLinesComeOutStrictlyOrderedWithEachFirstKept)
{
    // Long shared prefixes make the sort look past the first key bytes.
    QStringList input;
    for (int i = 0; i < 3000; ++i) {
        QString line = QStringLiteral("common prefix of every line %1").arg(i % 1000);
        if (i >= 1000)
            line = i < 2000 ? line.toUpper() : line.toCaseFolded();
        input.append(line);
    }
    const QStringList output = removeDuplicates(input);
    ASSERT_EQ(output.size(), 1000);
    const Collation collation{QByteArray("en_US")};
    for (qsizetype i = 0; i < output.size(); ++i) {
        // The first line of every group is lower case, so a kept line that toLower leaves
        // unchanged shows the first was kept.
        EXPECT_EQ(output[i], output[i].toLower()) << "not the first of its group";
        if (i > 0) {
            EXPECT_LT(collation.compare(output[i - 1], output[i]), 0);
        }
    }
}

TEST(RemoveDuplicatesTest, largeListsGiveTheSameAsTheCollatorSays)
{
    // Enough lines for the keys to be made on several threads.
    QStringList input;
    for (int i = 0; i < 100000; ++i) {
        // 7919 shares no factor with 40000, so i from 0 to 39999 gives each number once and later
        // i repeat them, making 40000 groups of two or three lines.
        const QString word = QStringLiteral("Word %1 ä").arg((i * 7919) % 40000);
        input.append(i % 3 == 0 ? word.toUpper() : word);
    }
    const QStringList output = removeDuplicates(input);
    ASSERT_EQ(output.size(), 40000);
    const Collation collation{QByteArray("en_US")};
    QHash<QString, qsizetype> firstOfGroup;
    // Walking backwards leaves each group's smallest index in the map, the line that must be kept;
    // case folding stands in for the collator's case-blind equality.
    for (qsizetype i = input.size() - 1; i >= 0; --i)
        firstOfGroup[input[i].toCaseFolded()] = i;
    for (qsizetype i = 0; i < output.size(); ++i) {
        EXPECT_EQ(output[i], input[firstOfGroup.value(output[i].toCaseFolded())]);
        if (i > 0) {
            EXPECT_LT(collation.compare(output[i - 1], output[i]), 0);
        }
    }
}

struct LocaleEnvCase {
    const char *label;
    const char *lcAll;
    const char *lcCollate;
    const char *lang;
    const char *localeId;
};

void PrintTo(const LocaleEnvCase &c, std::ostream *os)
{
    *os << c.label;
}

class UserLocaleTest : public ::testing::TestWithParam<LocaleEnvCase> {};

TEST_P(UserLocaleTest, comesFromLcAllThenLcCollateThenLang)
{
    const LocaleEnvCase &c = GetParam();
    // Declared in this order, the variables are restored in reverse when the test ends.
    const ScopedEnv lcAll("LC_ALL", c.lcAll);
    const ScopedEnv lcCollate("LC_COLLATE", c.lcCollate);
    const ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(Collation::userLocaleId(), QByteArray(c.localeId));
}

// The cases show what userLocaleId drops: the encoding after a dot, a modifier after @, keywords
// after -u- and a variant. A script survives, and hyphens become underscores. An empty LC_ALL
// falls through to the next variable, and C, POSIX or C.UTF-8 give the root locale as an empty id,
// even when later variables name another locale.
INSTANTIATE_TEST_SUITE_P(
    Environment, UserLocaleTest,
    ::testing::Values(
        LocaleEnvCase{"lcAllFirst", "zh_CN.UTF-8", "de_DE", "fr_FR", "zh_CN"},
        LocaleEnvCase{"lcCollateNext", nullptr, "de_DE@euro", "fr_FR", "de_DE"},
        LocaleEnvCase{"emptyLcAllIsUnset", "", nullptr, "fr_FR.UTF-8", "fr_FR"},
        LocaleEnvCase{"cIsRoot", "C", "zh_CN", "zh_CN", ""},
        LocaleEnvCase{"posixIsRoot", nullptr, nullptr, "POSIX", ""},
        LocaleEnvCase{"cUtf8IsRoot", nullptr, nullptr, "C.UTF-8", ""},
        LocaleEnvCase{"nothingSetIsRoot", nullptr, nullptr, nullptr, ""},
        LocaleEnvCase{"bcp47KeywordsLeftOut", "en-u-ka-shifted", nullptr, nullptr, "en"},
        LocaleEnvCase{"scriptKept", "zh-Hant-TW-u-co-stroke", nullptr, nullptr, "zh_Hant_TW"},
        LocaleEnvCase{"variantLeftOut", nullptr, "en_US_POSIX", nullptr, "en_US"}),
    [](const ::testing::TestParamInfo<LocaleEnvCase> &info) {
        // The labels become the test names' suffixes, so each must be unique.
        return std::string(info.param.label);
    });

// Lines that no locale may make equal, and a pair that every locale must.
const QStringList kDistinctLines{QString(),
                                 QStringLiteral(" "),
                                 QStringLiteral("     "),
                                 QStringLiteral("a b"),
                                 QStringLiteral("ab"),
                                 QStringLiteral("a-b"),
                                 QStringLiteral("1"),
                                 QStringLiteral("01")};

void expectSpacesAndPunctuationCountAndCaseDoesNot(const char *lcAll)
{
    // LC_COLLATE is cleared so that LC_ALL alone decides the locale; LANG is left as it is, behind
    // LC_ALL.
    const ScopedEnv lcCollate("LC_COLLATE", nullptr);
    const ScopedEnv lcAllValue("LC_ALL", lcAll);
    LineList lines =
        lineList(kDistinctLines + QStringList{QStringLiteral("a"), QStringLiteral("A")});
    // With no collation given, the locale comes from the environment, as userLocaleDecidesTheOrder
    // checks.
    RemoveDuplicateLines(lines);
    QStringList kept = texts(lines);
    // Both lists are put in QString's own order, since the collation order varies by locale and
    // only which lines survive is checked here.
    kept.sort();
    QStringList expected = kDistinctLines + QStringList{QStringLiteral("a")};
    expected.sort();
    EXPECT_EQ(kept, expected) << "LC_ALL=" << lcAll;
}

TEST(RemoveDuplicatesTest, everyLocaleCountsSpacesAndPunctuationAndIgnoresCase)
{
    // The lower bound makes sure the loop covers a real list of ICU collation locales.
    const int32_t count = ucol_countAvailable();
    ASSERT_GT(count, 50);
    for (int32_t i = 0; i < count; ++i)
        expectSpacesAndPunctuationCountAndCaseDoesNot(ucol_getAvailable(i));
}

TEST(RemoveDuplicatesTest, localeKeywordsAndVariantsChangeNothingOfWhatIsEqual)
{
    for (const char *lcAll :
         {"th_TH.UTF-8", "en-u-ka-shifted", "en-u-kc-true", "en-u-kn-true", "en_US_POSIX",
          "th-u-ka-noignore", "de-u-co-phonebk-ks-level1", "en_US.UTF-8@colAlternate=shifted"})
        expectSpacesAndPunctuationCountAndCaseDoesNot(lcAll);
    // Given to the collation directly, a locale's own data cannot either.
    const Collation thai{QByteArray("th_TH")};
    EXPECT_NE(thai.compare(u"a b", u"ab"), 0);
    EXPECT_NE(thai.compare(u"", u" "), 0);
    EXPECT_EQ(thai.compare(u"a", u"A"), 0);
    // These keywords would have ICU treat punctuation as ignorable and weigh case on its own
    // level; the Collation must still tell a-b from ab and still equate a with A.
    const Collation shifted{QByteArray("en@colAlternate=shifted;colCaseLevel=on")};
    EXPECT_NE(shifted.compare(u"a-b", u"ab"), 0);
    EXPECT_EQ(shifted.compare(u"a", u"A"), 0);
}

TEST(RemoveDuplicatesTest, userLocaleDecidesTheOrder)
{
    const ScopedEnv lcAll("LC_ALL", "zh_CN.UTF-8");
    LineList lines = lineList({QStringLiteral("中国"), QStringLiteral("安徽")});
    RemoveDuplicateLines(lines);
    // 安徽 precedes 中国 only in pinyin order, the reverse of their code point order, so the result
    // shows zh_CN was taken from LC_ALL.
    EXPECT_EQ(texts(lines), (QStringList{QStringLiteral("安徽"), QStringLiteral("中国")}));
}

// Lines of ASCII alone that differ only in case are set aside together before
// any key is made; that must change nothing: not the first line kept when
// other forms of the same letters come first, not the locales in which case
// makes a difference.
TEST(RemoveDuplicatesTest, asciiLinesThatDifferOnlyInCaseGroupAsTheKeysSay)
{
    const QString fullWidth = QStringLiteral("ＡＢＣ");
    const QString capitals = QStringLiteral("ABC");
    const QString small = QStringLiteral("abc");
    for (const QStringList &input :
         {QStringList{fullWidth, capitals, small}, QStringList{capitals, fullWidth, small},
          QStringList{small, capitals, fullWidth}})
        EXPECT_EQ(removeDuplicates(input), QStringList{input[0]});
    // Turkish: "I" is the capital of dotless "ı", not of "i".
    const QStringList turkish{QStringLiteral("Istanbul"), QStringLiteral("istanbul")};
    EXPECT_EQ(removeDuplicates(turkish, "tr_TR").size(), 2);
    EXPECT_EQ(removeDuplicates(turkish, "en_US").size(), 1);
    // Czech: "ch" is one letter, after "h"; "cH" and the others are its forms.
    EXPECT_EQ(removeDuplicates({QStringLiteral("CH"), QStringLiteral("ch"), QStringLiteral("ci"),
                                QStringLiteral("cH"), QStringLiteral("hz")},
                               "cs_CZ"),
              (QStringList{QStringLiteral("ci"), QStringLiteral("hz"), QStringLiteral("CH")}));
}

TEST(CollationTest, ignoresAsciiCaseOnlyWhereNoLetterOrContractionSaysOtherwise)
{
    // An empty id is the root locale. Each locale marked false has a letter or contraction, such
    // as Turkish dotless i or Czech ch, that keeps ASCII case from being set aside.
    const struct {
        const char *locale;
        bool ignores;
    } cases[] = {{"", true},       {"en_US", true},
                 {"zh_CN", true},  {"de_DE", true},
                 {"tr_TR", false}, {"az", false},
                 {"cs_CZ", false}, {"hu_HU", false},
                 {"da_DK", false}, {"es@collation=traditional", false}};
    for (const auto &c : cases)
        EXPECT_EQ(Collation(QByteArray(c.locale)).ignoresAsciiCase(), c.ignores) << c.locale;
}

// Lines compared four units at a time for case alone: a difference in any
// place, in a whole group of four or in the rest, next to the letters ('@'
// before 'A', '[' after 'Z', '`' before 'a', '{' after 'z') or beyond ASCII,
// keeps both lines exactly when the collator tells them apart.
TEST(RemoveDuplicatesTest, caseVariantsDifferingAnywhereGroupAsTheCollatorSays)
{
    const Collation collation{QByteArray("en_US")};
    // Pairs whose ASCII values differ by 0x20 like a case pair, real case pairs, and pairs
    // reaching past ASCII to full-width, accented and other letters; the collator decides which
    // pairs are equal.
    const char16_t pairs[][2] = {{u'@', u'`'},      {u'[', u'{'},      {u'\\', u'|'},
                                 {u']', u'}'},      {u'^', u'~'},      {u'q', u'Q'},
                                 {u'z', u'Z'},      {u'a', u'\uFF41'}, {u'e', u'\u00E9'},
                                 {u'b', u'\u00E2'}, {u'a', u'\u0141'}, {u'A', u'a'}};
    const QString letters = QStringLiteral("aBcDeFgHiJ");
    for (int before = 0; before <= 9; ++before) {
        for (const auto &pair : pairs) {
            // For before = 5 and the pair q/Q, first is aBcDeqFgHi and second ABCDEQFgHi: ten
            // units each, the pair at index before and only case differing in the prefix, so the
            // difference walks through both groups of four and the two-unit rest.
            const QString first =
                letters.left(before) + QChar(pair[0]) + letters.mid(before, 9 - before);
            const QString second =
                letters.left(before).toUpper() + QChar(pair[1]) + letters.mid(before, 9 - before);
            const QStringList kept = removeDuplicates({first, second});
            // The expected result comes from the collator itself, so the test checks only that the
            // shortcut agrees with it.
            if (collation.compare(first, second) == 0) {
                EXPECT_EQ(kept, QStringList{first});
            } else {
                EXPECT_EQ(kept.size(), 2) << first.toStdString() << " / " << second.toStdString();
            }
        }
    }
}
