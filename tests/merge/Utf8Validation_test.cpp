/*
 * Checks that isWellFormedUtf8 agrees with the strict decodeUtf8, which counts as accepting only
 * when it reports zero invalid bytes. Both the chosen Utf8Check way and the call without a way are
 * checked. The suite is instantiated once per way, and a way the processor cannot run is skipped.
 * Byte sequences are tried at offsets around 16-byte boundaries, at the very end of the text and
 * before a multi-byte character. The tests try every one-byte sequence, a sample of two-, three-
 * and four-byte ones, the edges of the well-formed ranges, random text with a changed byte, and
 * half-megabyte text with a flaw near its middle.
 */
#include "merge/text/Utf.h"
#include "merge/text/Utf8Validation.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

QByteArray sequenceOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += char(v);
    return bytes;
}

bool strictDecoderAccepts(const QByteArray &bytes)
{
    // The count starts at -1, so a count that decodeUtf8 never set does not read as acceptance.
    qsizetype invalid = -1;
    decodeUtf8(bytes, &invalid);
    return invalid == 0;
}

// The way being tested, and the fastest way, give the strict decoder's
// verdict.
void expectStrictDecodersVerdict(const QByteArray &bytes, Utf8Check check)
{
    // Both the way under test and the default call must give the decoder's verdict; on failure the
    // bytes are printed in hex.
    const bool accepted = strictDecoderAccepts(bytes);
    ASSERT_EQ(isWellFormedUtf8(bytes, check), accepted) << bytes.toHex(' ').toStdString();
    ASSERT_EQ(isWellFormedUtf8(bytes), accepted) << bytes.toHex(' ').toStdString();
}

// The sequence at every offset from the start of a 64-byte block, so that it
// straddles the blocks of the fast checks (16, 32 or 64 bytes, and the
// quarters of 64) in every way, and at the very end, where a cut-off sequence
// must be seen.
void expectSameVerdictEverywhere(const QByteArray &sequence, Utf8Check check)
{
    // The skip keeps offsets 0 to 3 and 12 to 15 of each 16, so a sequence starting at, say, 14
    // crosses the edge at 16. Going up to 66 also crosses the edge at 64.
    for (int offset = 0; offset < 67; ++offset) {
        // Only where it starts near or across the edge of a quarter.
        if (offset % 16 > 3 && offset % 16 < 12)
            continue;
        const QByteArray before(offset, 'a');
        // Twenty-one bytes after the sequence put it mid-text, atEnd makes a cut sequence the last
        // bytes, and beforeChinese follows it with a well-formed three-byte character.
        const QByteArray inMiddle = before + sequence + QByteArray(21, 'b');
        const QByteArray atEnd = before + sequence;
        const QByteArray beforeChinese =
            before + sequence + QByteArray("\xE4\xB8\xAD") + QByteArray(16, 'c');
        for (const QByteArray &bytes : {inMiddle, atEnd, beforeChinese})
            expectStrictDecodersVerdict(bytes, check);
    }
}

// Each way is its own case, named after it; one this processor lacks skips.
class Utf8Validation : public testing::TestWithParam<Utf8Check> {
protected:
    void SetUp() override
    {
        if (!isSupported(GetParam()))
            GTEST_SKIP() << "this processor cannot run this way of checking";
    }
};

TEST_P(Utf8Validation, everyOneAndTwoByteSequenceAsTheStrictDecoderSays)
{
    for (int a = 0; a < 256; ++a) {
        expectSameVerdictEverywhere(QByteArray(1, char(a)), GetParam());
        // Second bytes from 0x70 in steps of 3 sample ASCII, continuation and lead bytes while
        // keeping the run short.
        for (int b = 0x70; b < 0x100; b += 3)
            expectSameVerdictEverywhere(sequenceOf({a, b}), GetParam());
    }
}

TEST_P(Utf8Validation, threeAndFourByteSequencesAsTheStrictDecoderSays)
{
    // Lead bytes 0xC0 to 0xFF take second bytes in steps of 8. The third and fourth bytes are a
    // few values just inside and just outside the continuation range 0x80 to 0xBF.
    for (int lead = 0xC0; lead < 0x100; ++lead) {
        for (int second = 0x60; second < 0x100; second += 0x08) {
            for (int third : {0x41, 0x80, 0x9F, 0xBF, 0xC0}) {
                expectSameVerdictEverywhere(sequenceOf({lead, second, third}), GetParam());
                for (int fourth : {0x20, 0x80, 0xBF, 0xF0})
                    expectSameVerdictEverywhere(sequenceOf({lead, second, third, fourth}),
                                                GetParam());
            }
        }
    }
}

TEST_P(Utf8Validation, edgesOfTheWellFormedRanges)
{
    // Each pair gives the last well-formed and the first ill-formed sequence at an edge. For
    // example, E0 A0 80 is well-formed and E0 9F BF is overlong, ED 9F BF is well-formed and ED A0
    // 80 is a surrogate, and F4 8F BF BF is well-formed and F4 90 80 80 is above it. Cut
    // sequences, lone continuations and FE or FF follow.
    const char *const cases[] = {"\xC2\x80",
                                 "\xDF\xBF",
                                 "\xE0\xA0\x80",
                                 "\xE0\x9F\xBF",
                                 "\xED\x9F\xBF",
                                 "\xED\xA0\x80",
                                 "\xEE\x80\x80",
                                 "\xEF\xBF\xBF",
                                 "\xF0\x90\x80\x80",
                                 "\xF0\x8F\xBF\xBF",
                                 "\xF4\x8F\xBF\xBF",
                                 "\xF4\x90\x80\x80",
                                 "\xF5\x80\x80\x80",
                                 "\xC1\xBF",
                                 "\xE4\xB8",
                                 "\xF0\x9F\x98",
                                 "\x80",
                                 "\xBF\x80",
                                 "\xFE",
                                 "\xFF"};
    for (const char *sequence : cases)
        expectSameVerdictEverywhere(QByteArray(sequence), GetParam());
}

TEST_P(Utf8Validation, randomTextWithFlawsAsTheStrictDecoderSays)
{
    std::uint64_t state = 42;
    // A splitmix64 step: the top 32 bits of the mix, times n and shifted down 32, give a value in
    // [0, n); the fixed seed makes every run the same.
    const auto next = [&state](std::uint32_t n) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return std::uint32_t(((z ^ (z >> 31)) >> 32) * n >> 32);
    };
    const char *const pieces[] = {"a",
                                  "Zz",
                                  "\r\n",
                                  "\xC3\xA9",
                                  "\xE4\xB8\xAD",
                                  "\xF0\x9F\x98\x80",
                                  "\xEF\xBC\x8C",
                                  "0123456789abcdef"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const std::uint32_t count = next(60);
        for (std::uint32_t i = 0; i < count; ++i)
            bytes += pieces[next(sizeof pieces / sizeof *pieces)];
        // Half the rounds overwrite one random byte with a random value, which may break a
        // sequence or leave the text well-formed.
        if (!bytes.isEmpty() && next(2) == 0)
            bytes[next(std::uint32_t(bytes.size()))] = char(next(256));
        expectStrictDecodersVerdict(bytes, GetParam());
    }
}

} // namespace

namespace {

// Big texts, with a flaw anywhere around their middle.
TEST_P(Utf8Validation, bigTextWithAFlawNearItsMiddleAsTheStrictDecoderSays)
{
    QByteArray big;
    // Each repeat is 19 bytes of three- and four-byte characters, ASCII and CR LF, added until the
    // text reaches 2^19 bytes.
    while (big.size() < (qsizetype(1) << 19))
        big += "\xE4\xB8\xAD\xE6\x96\x87 Latin \xF0\x9F\x98\x80\r\n";
    const Utf8Check check = GetParam();
    EXPECT_TRUE(isWellFormedUtf8(big));
    EXPECT_TRUE(isWellFormedUtf8(big, check));
    const qsizetype middle = big.size() / 2;
    // Each of 16 positions around the middle gets each of four flaw bytes. Inserting a cut E4 B8
    // there shifts all later bytes off their place.
    for (qsizetype at = middle - 8; at < middle + 8; ++at) {
        for (const char flaw : {'\x80', '\xC0', '\xE4', '\xFF'}) {
            QByteArray bytes = big;
            bytes[at] = flaw;
            expectStrictDecodersVerdict(bytes, check);
        }
        QByteArray inserted = big;
        inserted.insert(at, "\xE4\xB8");
        expectStrictDecodersVerdict(inserted, check);
    }
}

// Names are taken by the enum's integer value, so their order must follow Utf8Check's values.
std::string wayName(const testing::TestParamInfo<Utf8Check> &info)
{
    const char *const names[] = {"Scalar", "Ssse3", "Avx2", "Avx512"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, Utf8Validation,
                         testing::Values(Utf8Check::Scalar, Utf8Check::Ssse3, Utf8Check::Avx2,
                                         Utf8Check::Avx512),
                         wayName);

} // namespace
