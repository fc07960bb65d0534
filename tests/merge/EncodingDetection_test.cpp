#include "merge/text/EncodingDetection.h"

#include "bench/DetectionCorpus.h"
#include "merge/text/Codec.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct DetectionCase {
    const char *name;
    QByteArray bytes;
    int boxCodePage; // the box's "ANSI" on a Chinese system is 936
    int localeCodePage;
    int codePage; // what the file is read in
    bool confident;
};

class Detects : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detects, readsTheFileInTheEncodingItsBytesShow)
{
    const DetectionCase &c = GetParam();
    const DetectedEncoding found =
        detectEncoding(c.bytes, Codec::forCodePage(c.boxCodePage), c.localeCodePage);
    ASSERT_NE(found.codec, nullptr);
    EXPECT_EQ(found.codec->codePage(), c.codePage);
    EXPECT_EQ(found.confident, c.confident);
}

// 中文 in each encoding: GBK D6D0 CEC4, Big5 A4A4 A4E5, UTF-8 E4B8AD E69687,
// UTF-16 4E2D 6587; \r\n ends each line.
INSTANTIATE_TEST_SUITE_P(
    EncodingDetection, Detects,
    ::testing::Values(
        DetectionCase{"utf8Mark", hex("EFBBBF61"), 936, 936, 65001, true},
        // The mark decides even when the rest is not UTF-8.
        DetectionCase{"utf8MarkBeforeGbk", hex("EFBBBFD6D0CEC4"), 936, 936, 65001, true},
        DetectionCase{"utf16LeMark", hex("FFFE2D4E8765"), 65001, 936, 1200, true},
        DetectionCase{"utf16BeMark", hex("FEFF4E2D6587"), 65001, 936, 1201, true},
        DetectionCase{"utf8", hex("E4B8ADE696870D0A"), 936, 936, 65001, true},
        // One bad byte anywhere would empty a file read as UTF-8.
        DetectionCase{"utf8WithOneBadByteIsNotSure", hex("E4B8ADE69687FF0D0A"), 65001, 936, 65001,
                      false},
        // 小说 in GBK is well-formed UTF-8 too, but a Cyrillic letter and a
        // modifier (U+0421 U+02F5): no text.
        DetectionCase{"shortGbkLikeUtf8", hex("D0A1CBB5"), 65001, 936, 54936, true},
        // αβ in UTF-8 is 伪尾 in GBK: the box decides.
        DetectionCase{"shortGreekUtf8LikeGbkInTheBoxs", hex("CEB1CEB2"), 936, 936, 936, false},
        // é in UTF-8 (C3 A9) is a GBK character too, but inside a word of
        // ASCII letters it is a Western letter.
        DetectionCase{"shortWesternUtf8", hex("636166C3A9"), 936, 936, 65001, true},
        DetectionCase{"asciiInTheBoxs", QByteArray("plain text\r\n"), 65001, 936, 65001, true},
        DetectionCase{"asciiNotAsUtf16", QByteArray("plain text\r\n"), 1200, 936, 20127, true},
        DetectionCase{"emptyInTheBoxs", QByteArray(), 65001, 936, 65001, true},
        DetectionCase{"utf16LeByZeros", hex("2D4E876561000D000A00"), 936, 936, 1200, true},
        DetectionCase{"utf16BeByZeros", hex("4E2D65870061000D000A"), 936, 936, 1201, true},
        // GBK is read as GB18030, its superset.
        DetectionCase{"gbkInChina", hex("D6D0CEC40D0AD6D0CEC4"), 65001, 936, 54936, true},
        DetectionCase{"big5InTaiwan", hex("A4A4A4E50D0AA4A4A4E5"), 65001, 950, 950, true},
        // GB18030's four-byte form of U+1F600 after 中文.
        DetectionCase{"gb18030InChina", hex("D6D0CEC49439FC360D0A"), 65001, 936, 54936, true},
        DetectionCase{"cp1252InFrance", QByteArray("\xE9t\xE9 \xE0 Paris\r\n"), 65001, 1252, 1252,
                      true},
        // Control bytes are no text in any code page.
        DetectionCase{"binaryInTheBoxs", hex("0102038081FF0405"), 65001, 936, 65001, false}),
    [](const auto &info) { return std::string(info.param.name); });

using namespace DetectionCorpus;

struct Tally {
    int right = 0;
    int all = 0;
    double share() const { return all ? double(right) / all : 1.0; }
};

Tally tally(const Kind &kind, qsizetype size, int count, const Codec &boxCodec)
{
    std::mt19937 random(unsigned(size) * 7919u + unsigned(kind.codePage) + (kind.mark ? 1 : 0));
    Tally result;
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = sample(kind, size, random);
        const DetectedEncoding found = detectEncoding(bytes, boxCodec, kind.homeCodePage);
        result.right += readsRight(*found.codec, kind, bytes);
        ++result.all;
    }
    return result;
}

const Kind &kindNamed(const char *name)
{
    for (const Kind &kind : kinds()) {
        if (qstrcmp(kind.name, name) == 0)
            return kind;
    }
    std::abort();
}

TEST(EncodingDetectionCorpus, filesWithAMarkAreAlwaysReadRight)
{
    for (const char *name : {"UTF-8 mark", "UTF-16LE mark", "UTF-16BE mark"}) {
        for (const qsizetype size : {20, 200, 5000}) {
            const Tally t = tally(kindNamed(name), size, 50, Codec::forCodePage(936));
            EXPECT_EQ(t.right, t.all) << name << " at " << size << " bytes";
        }
    }
}

TEST(EncodingDetectionCorpus, chineseWithoutAMarkIsReadRightFrom200Bytes)
{
    for (const char *name : {"GBK", "UTF-8", "UTF-16LE", "UTF-16BE"}) {
        for (const qsizetype size : {200, 1000, 20000}) {
            const Tally t =
                tally(kindNamed(name), size, size > 1000 ? 20 : 200, Codec::forCodePage(65001));
            EXPECT_GE(t.share(), 0.995)
                << name << " at " << size << " bytes: " << t.right << " of " << t.all;
        }
    }
}

// The box read these files right; detection must not read one of them wrong.
TEST(EncodingDetectionCorpus, neverWorseThanTheBoxOnFilesInItsEncoding)
{
    // The box's "ANSI" on a Chinese system is GBK.
    const struct {
        const char *kind;
        int boxCodePage;
    } cases[] = {{"GBK", 936},
                 {"UTF-8", 65001},
                 {"UTF-8 mark", 65001},
                 {"UTF-16LE", 1200},
                 {"UTF-16BE", 1201}};
    for (const auto &c : cases) {
        for (const qsizetype size : {20, 50, 200}) {
            const Tally t = tally(kindNamed(c.kind), size, 200, Codec::forCodePage(c.boxCodePage));
            EXPECT_EQ(t.right, t.all) << c.kind << " at " << size << " bytes";
        }
    }
}

TEST(EncodingDetectionCorpus, samplesAreWhatTheyClaim)
{
    std::mt19937 random(1);
    for (const Kind &kind : kinds()) {
        const QByteArray bytes = sample(kind, 300, random);
        EXPECT_LE(bytes.size(), 300) << kind.name;
        EXPECT_GE(bytes.size(), 290) << kind.name;
        // No character the encoding lacks became "?".
        EXPECT_FALSE(codecOf(kind).decodeFile(bytes, QString()).contains(u'?')) << kind.name;
    }
}

} // namespace
