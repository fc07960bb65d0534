/*
 * Looks up a codec by code page number for eight code pages, and checks that the codec reports
 * that number and is the same object on a second lookup. It also checks that it decodes 中文 from
 * that code page's bytes and gives the expected display name. A second test ties the lookup by
 * code page to the lookup by Encoding, so that both paths lead to one object.
 */
#include "merge/text/Codec.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// name is used as the test's name, and displayName is compared as UTF-8.
struct CodePageCase {
    const char *name;
    int codePage;
    QByteArray bytes; // 中文 in that code page
    const char *displayName;
};

class CodecForCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodecForCodePage, readsTheCodePageAndSaysWhichItIs)
{
    const CodePageCase &c = GetParam();
    const Codec &codec = Codec::forCodePage(c.codePage);
    EXPECT_EQ(codec.codePage(), c.codePage);
    // Compared by address: each lookup must give back one shared object, not an equal copy.
    EXPECT_EQ(&Codec::forCodePage(c.codePage), &codec) << "one codec per code page";
    // Each case's bytes are the same two characters, so the only difference between the cases is
    // the code page.
    EXPECT_EQ(codec.decode(c.bytes), QStringLiteral("中文"));
    EXPECT_EQ(codec.displayName(), QString::fromUtf8(c.displayName));
}

INSTANTIATE_TEST_SUITE_P(
    Codec, CodecForCodePage,
    ::testing::Values(CodePageCase{"gbk", 936, QByteArray::fromHex("D6D0CEC4"), "GBK"},
                      CodePageCase{"gb18030", 54936, QByteArray::fromHex("D6D0CEC4"), "GB18030"},
                      CodePageCase{"big5", 950, QByteArray::fromHex("A4A4A4E5"), "Big5"},
                      CodePageCase{"shiftJis", 932, QByteArray::fromHex("928695B6"), "Shift_JIS"},
                      CodePageCase{"eucKr", 949, QByteArray::fromHex("F1E9D9FE"), "EUC-KR"},
                      CodePageCase{"utf16le", 1200, QByteArray::fromHex("2D4E8765"), "UTF-16LE"},
                      CodePageCase{"utf16be", 1201, QByteArray::fromHex("4E2D6587"), "UTF-16BE"},
                      CodePageCase{"utf8", 65001, QByteArray::fromHex("E4B8ADE69687"), "UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

// The six codecs stay the only ones of their code pages, so that a file read
// with the output's own codec is still known to be one.
TEST(CodecForCodePageIdentity, theSixCodecsAreTheirCodePages)
{
    // The fixed encodings and their code page numbers reach the same codec by either lookup.
    EXPECT_EQ(&Codec::forCodePage(1200), &Codec::forEncoding(Encoding::Unicode));
    EXPECT_EQ(&Codec::forCodePage(1201), &Codec::forEncoding(Encoding::UnicodeBigEndian));
    EXPECT_EQ(&Codec::forCodePage(20127), &Codec::forEncoding(Encoding::Ascii));
    EXPECT_EQ(&Codec::forCodePage(65001), &Codec::forEncoding(Encoding::Utf8));
    EXPECT_EQ(&Codec::forCodePage(65000), &Codec::forEncoding(Encoding::Utf7));
    // The Ansi codec follows the locale, so it is compared with whatever code page ansiCodePage
    // gives at this moment.
    EXPECT_EQ(&Codec::forCodePage(ansiCodePage()), &Codec::forEncoding(Encoding::Ansi));
    // Code page 950 is none of the fixed encodings' pages, yet it reports Encoding::Ansi.
    EXPECT_EQ(Codec::forCodePage(950).encoding(), Encoding::Ansi);
}

} // namespace
