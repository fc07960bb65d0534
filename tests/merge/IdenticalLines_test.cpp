#include "merge/dedup/Collation.h"
#include "merge/dedup/IdenticalLines.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/text/LineList.h"
#include "support/QtPrinters.h"
#include "support/RemoveDuplicateLines.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

// The steps of lineHash for a line of whole 64-bit words, as an attacker who
// knows the seed would take them; the test checks that the lines it makes
// do collide, so a change of the hash shows here and not as a silent pass.
constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;

quint64 step(quint64 state, quint64 word)
{
    state = (state ^ word) * kMultiplier;
    return state ^ (state >> 29);
}

quint64 inverseOf(quint64 odd)
{
    quint64 inverse = odd; // right in 3 bits; each round doubles that
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - odd * inverse;
    return inverse;
}

quint64 undoXorShift29(quint64 value)
{
    return value ^ (value >> 29) ^ (value >> 58);
}

QString unitsOf(quint64 word)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QChar(char16_t(word >> (16 * i)));
    return text;
}

bool isLineUnit(QChar c)
{
    return c != u'\0' && c != u'\r' && c != u'\n';
}

// Lines of eight units that all end in one hash state under seed: the first
// four units tell them apart, the last four lead back to the same state.
QStringList linesCollidingUnder(quint64 seed, int count)
{
    const quint64 start = seed ^ (16 * kMultiplier);
    const quint64 target = step(step(start, 1), 2);
    const quint64 beforeLast = undoXorShift29(target) * inverseOf(kMultiplier);
    QStringList lines;
    for (quint64 first = 0x0041004100410041ULL; lines.size() < count; ++first) {
        const QString line = unitsOf(first) + unitsOf(step(start, first) ^ beforeLast);
        if (std::all_of(line.begin(), line.end(), isLineUnit))
            lines.append(line);
    }
    return lines;
}

QStringList randomLines(int count)
{
    QRandomGenerator random(42);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        for (int k = 0; k < 8; ++k)
            line += QChar(char16_t(u'a' + random.bounded(26)));
        lines.append(line);
    }
    return lines;
}

LineList lineList(const QStringList &texts)
{
    LineList lines;
    for (const QString &text : texts)
        lines.append(text);
    return lines;
}

IdenticalLineStats costOf(const QStringList &texts, quint64 seed)
{
    IdenticalLineStats stats;
    firstOfEachText(lineList(texts), false, seed, &stats);
    return stats;
}

constexpr quint64 kCraftedSeed = 0x5EED5EED12345678ULL;
constexpr int kLines = 4000;

TEST(IdenticalLinesTest, craftedLinesCollideUnderTheirSeed)
{
    const QStringList crafted = linesCollidingUnder(kCraftedSeed, kLines);
    const quint64 hash = lineHash(crafted.front(), false, kCraftedSeed).value;
    for (const QString &line : crafted)
        ASSERT_EQ(lineHash(line, false, kCraftedSeed).value, hash);
    EXPECT_EQ(QStringList(crafted).removeDuplicates(), 0);
}

// Seeds fixed for the test, one next to the crafted one, one its complement:
// the lines, the seeds and so the counts are the same on every run.
TEST(IdenticalLinesTest, linesCraftedForOneSeedCostUnderAnotherWhatRandomLinesCost)
{
    const QStringList crafted = linesCollidingUnder(kCraftedSeed, kLines);
    const QStringList random = randomLines(kLines);
    std::vector<quint64> seeds{kCraftedSeed + 1, ~kCraftedSeed};
    QRandomGenerator generator(7);
    while (seeds.size() < 20)
        seeds.push_back(generator.generate64());
    std::size_t craftedProbes = 0, randomProbes = 0, keptUnchecked = 0;
    for (const quint64 seed : seeds) {
        const IdenticalLineStats stats = costOf(crafted, seed);
        craftedProbes += stats.probes;
        keptUnchecked += stats.keptUnchecked;
        randomProbes += costOf(random, seed).probes;
        EXPECT_LT(stats.probes, 3u * kLines) << seed;
    }
    EXPECT_LT(craftedProbes, randomProbes * 11 / 10);
    EXPECT_LT(randomProbes, 2u * kLines * seeds.size());
    EXPECT_LE(keptUnchecked, 1u);
}

TEST(IdenticalLinesTest, linesThatDoCollideCostAtMostTheProbeBoundEach)
{
    const IdenticalLineStats stats =
        costOf(linesCollidingUnder(kCraftedSeed, kLines), kCraftedSeed);
    EXPECT_LE(stats.probes, kMaxProbes * kLines);
    // Each line looked at every one before it would be kLines² / 2.
    EXPECT_LT(stats.probes, std::size_t(kLines) * kLines / 20);
    EXPECT_GE(stats.keptUnchecked, kLines - kMaxProbes);
}

TEST(IdenticalLinesTest, lineGivingUpStillLeavesEveryFirstLineIn)
{
    QStringList texts;
    for (const QString &line : linesCollidingUnder(kCraftedSeed, 200))
        texts << line << line;
    const std::vector<quint32> firsts = firstOfEachText(lineList(texts), false, kCraftedSeed);
    for (quint32 i = 0; i < quint32(texts.size()); i += 2)
        EXPECT_TRUE(std::binary_search(firsts.begin(), firsts.end(), i)) << i;
    EXPECT_TRUE(std::is_sorted(firsts.begin(), firsts.end()));
}

TEST(IdenticalLinesTest, theSeedChangesNotTheLinesKept)
{
    QStringList texts = linesCollidingUnder(kCraftedSeed, 500);
    texts += texts;
    texts += randomLines(500);
    texts += QStringList{QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("Abc")};
    const Collation collation{QByteArray("en_US")};
    LineList expected = lineList(texts);
    RemoveDuplicateLines(expected, collation, kCraftedSeed);
    for (const quint64 seed : {kCraftedSeed + 1, quint64(0), ~quint64(0)}) {
        LineList kept = lineList(texts);
        RemoveDuplicateLines(kept, collation, seed);
        ASSERT_EQ(kept.count(), expected.count()) << seed;
        for (qsizetype i = 0; i < kept.count(); ++i)
            EXPECT_EQ(kept.at(i), expected.at(i)) << seed;
    }
    EXPECT_LT(expected.count(), texts.size() - 500);
}

} // namespace
