/*
 * Tests the text codecs: loading files into a LineList and saving them back for each Encoding, the
 * way the Ansi code page follows the locale variables, the replacement of ill-formed UTF-8, and
 * the handling of surrogates, UTF-7 and text encoded in pieces. File tests go through
 * CodecFileTest, which pins an English locale for as long as the fixture lives and works in its
 * own temporary folder. Tests that need another locale build a ScopedEnvironment, whose members
 * put the old values back when it goes out of scope. Bytes are given as hex text with spaces for
 * readability.
 */
#include "merge/disk/LineListFile.h"
#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"
#include "merge/text/LineList.h"
#include "merge/text/TextEncoder.h"
#include "merge/text/Utf.h"
#include "support/Files.h"
#include "support/LoadFromFile.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The locale variables for one test, the old values put back after it.
class ScopedEnvironment {
public:
    // Members are built in declaration order, LC_ALL first, and their destructors run in reverse;
    // each takes its value exactly as given, null included.
    ScopedEnvironment(const char *lcAll, const char *lcCtype = nullptr, const char *lang = nullptr)
        : m_lcAll("LC_ALL", lcAll)
        , m_lcCtype("LC_CTYPE", lcCtype)
        , m_lang("LANG", lang)
    {
    }

private:
    ScopedEnv m_lcAll;
    ScopedEnv m_lcCtype;
    ScopedEnv m_lang;
};

// Indexed by the enum's integer value, so the array's order has to match the order of the Encoding
// enumerators.
const char *nameOf(Encoding encoding)
{
    static const char *const names[] = {"Ansi",  "Unicode", "UnicodeBigEndian",
                                        "Ascii", "Utf8",    "Utf7"};
    return names[int(encoding)];
}

// Test names from the case's own name field.
const auto caseName = [](const auto &info) { return std::string(info.param.name); };

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the tables only
// group bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Copies each line view into an owned QString, so the list stays valid after the LineList is gone.
QStringList toStringList(const LineList &lines)
{
    QStringList list;
    for (const QStringView line : lines)
        list.append(line.toString());
    return list;
}

// The file tests run with a Western European locale, so that "ANSI" is
// code page 1252, as on an English Windows.
class CodecFileTest : public ::testing::Test {
protected:
    // Writes the bytes to in.txt and loads them into a LineList that already holds "old". Since an
    // empty file is expected to give no lines, loading must replace what the list held rather than
    // add to it.
    QStringList load(Encoding encoding, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("in.txt"));
        writeAll(path, bytes);
        LineList lines;
        lines.append(QStringView(u"old"));
        LoadFromFile(lines, path, Codec::forEncoding(encoding));
        return toStringList(lines);
    }
    // Saves to out.txt and returns the file's bytes. load writes to a different path, so a round
    // trip through both never reads and writes the same file.
    QByteArray save(Encoding encoding, const QStringList &lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("out.txt"));
        LineList list;
        for (const QString &line : lines)
            list.append(line);
        SaveToFile(list, path, Codec::forEncoding(encoding));
        return readAll(path);
    }

    // Built before m_dir and before each test body, so every load and save in the fixture sees
    // this locale, which makes Ansi code page 1252.
    ScopedEnvironment m_locale{"en_US.UTF-8"};
    QTemporaryDir m_dir;
};

struct ReadCase {
    const char *name;
    Encoding encoding;
    const char *bytesHex;
    QStringList lines;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadFileTest : public CodecFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFileTest, givesTheseLines)
{
    // The bytes are decoded as the case's encoding, whatever they really hold.
    EXPECT_EQ(load(GetParam().encoding, hex(GetParam().bytesHex)), GetParam().lines);
}

// Traces worth noting: in UnicodeMarkSkippedOddByteDropped the mark and one 'a' are read and the
// single trailing byte is dropped. In Utf8NulEndsText reading stops at the NUL, so "b" and the
// whole line "c" vanish. In MarkNotAtStartIsText the mark is text once anything precedes it.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ReadFileTest,
    ::testing::Values(
        ReadCase{"Utf8MarkIsNotText",
                 Encoding::Utf8,
                 "efbbbf 61 0d0a 62",
                 {QStringLiteral("a"), QStringLiteral("b")}},
        ReadCase{"AnsiDecodesUtf8Mark", Encoding::Ansi, "efbbbf 61", {QStringLiteral("ï»¿a")}},
        ReadCase{"Utf8LoneC0IsOneReplacementCharacter",
                 Encoding::Utf8,
                 "c0",
                 {QStringLiteral("\uFFFD")}},
        ReadCase{"Utf8OneBadSequenceKeepsTheOtherLines",
                 Encoding::Utf8,
                 "61 0d0a 62 ed a0 80 0d0a 63",
                 {QStringLiteral("a"), QStringLiteral("b\uFFFD\uFFFD\uFFFD"), QStringLiteral("c")}},
        ReadCase{"UnicodeMarkSkippedOddByteDropped",
                 Encoding::Unicode,
                 "fffe 6100 62",
                 {QStringLiteral("a")}},
        ReadCase{"BigEndianMarkAndBreak",
                 Encoding::UnicodeBigEndian,
                 "feff 0061 000d 000a 0062",
                 {QStringLiteral("a"), QStringLiteral("b")}},
        ReadCase{"UnicodeReadsBigEndianMarkAsText",
                 Encoding::Unicode,
                 "feff 6100",
                 {QStringLiteral("\uFFFEa")}},
        ReadCase{"BigEndianReadsLittleEndianMarkAsText",
                 Encoding::UnicodeBigEndian,
                 "fffe 0061",
                 {QStringLiteral("\uFFFEa")}},
        ReadCase{"UnicodeKeepsUnpairedSurrogates",
                 Encoding::Unicode,
                 "00d8 6100 00dc",
                 {QString(QChar(0xD800)) + u'a' + QChar(0xDC00)}},
        ReadCase{"BigEndianKeepsUnpairedSurrogates",
                 Encoding::UnicodeBigEndian,
                 "dc00 0061",
                 {QString(QChar(0xDC00)) + u'a'}},
        ReadCase{"Utf8Chinese",
                 Encoding::Utf8,
                 "e4b8ad e69687 0a f09f9880",
                 {QStringLiteral("中文"), QStringLiteral("😀")}},
        ReadCase{"AsciiHighByteIsReplacement",
                 Encoding::Ascii,
                 "61 80 ff",
                 {QStringLiteral("a\uFFFD\uFFFD")}},
        ReadCase{
            "AsciiHasNoMark", Encoding::Ascii, "efbbbf", {QStringLiteral("\uFFFD\uFFFD\uFFFD")}},
        ReadCase{"AnsiCp1252", Encoding::Ansi, "636166e9 20 80", {QStringLiteral("café €")}},
        ReadCase{
            "AnsiUndefinedByteIsReplacement", Encoding::Ansi, "61 81", {QStringLiteral("a\u0081")}},
        ReadCase{"Utf7Base64AndPlus",
                 Encoding::Utf7,
                 "2b5469316c6877 2d 20 612b2d62",
                 {QStringLiteral("中文 a+b")}},
        ReadCase{"Utf7HasNoMark", Encoding::Utf7, "2b2f7638 2d 61", {QStringLiteral("\uFEFFa")}},
        ReadCase{"Utf8NulEndsText", Encoding::Utf8, "61 00 62 0d0a 63", {QStringLiteral("a")}},
        ReadCase{
            "Utf16NulEndsText", Encoding::Unicode, "fffe 6100 0000 6200", {QStringLiteral("a")}},
        ReadCase{"OnlyMarkGivesNoLines", Encoding::Utf8, "efbbbf", {}},
        ReadCase{"MarkNotAtStartIsText", Encoding::Utf8, "61 efbbbf", {QStringLiteral("a\uFEFF")}}),
    caseName);

class EmptyFileTest : public CodecFileTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(EmptyFileTest, givesNoLines)
{
    // An empty file gives no lines for each encoding, even those that write a mark.
    EXPECT_EQ(load(GetParam(), QByteArray()), QStringList());
}

// markHex is the whole file saved from no lines, and oneLineXHex the whole file for the single
// line "x".
struct WriteCase {
    Encoding encoding;
    const char *markHex;
    const char *oneLineXHex;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << nameOf(c.encoding);
}

class WriteFileTest : public CodecFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFileTest, noLinesGiveOnlyTheMark)
{
    // Even with no lines, the file still gets the mark.
    EXPECT_EQ(save(GetParam().encoding, {}), hex(GetParam().markHex));
}

TEST_P(WriteFileTest, lineXEndsWithCrLf)
{
    // The last line ends with a break too, so one line gives one CR LF, encoded at the codec's own
    // width.
    EXPECT_EQ(save(GetParam().encoding, {QStringLiteral("x")}), hex(GetParam().oneLineXHex));
}

TEST_P(WriteFileTest, bomIsTheMarkWritten)
{
    // bom() must agree with what SaveToFile writes first.
    EXPECT_EQ(Codec::forEncoding(GetParam().encoding).bom().toByteArray(), hex(GetParam().markHex));
}

TEST_P(WriteFileTest, writtenFileReadsBack)
{
    // An empty middle line, and a '+' that UTF-7 writes as "+-", must both survive a save and a
    // load.
    const QStringList lines = {QStringLiteral("first"), QString(), QStringLiteral("x + y = z")};
    const Encoding encoding = GetParam().encoding;
    EXPECT_EQ(load(encoding, save(encoding, lines)), lines);
}

// Only Unicode, UnicodeBigEndian and Utf8 write a mark; Ansi, Ascii and Utf7 write the text alone.
const WriteCase writeCases[] = {
    {Encoding::Ansi, "", "78 0d0a"},
    {Encoding::Unicode, "fffe", "fffe 7800 0d00 0a00"},
    {Encoding::UnicodeBigEndian, "feff", "feff 0078 000d 000a"},
    {Encoding::Ascii, "", "78 0d0a"},
    {Encoding::Utf8, "efbbbf", "efbbbf 78 0d0a"},
    {Encoding::Utf7, "", "78 0d0a"},
};

// Suites are named by the encoding through nameOf, since the cases have no name field.
INSTANTIATE_TEST_SUITE_P(Codecs, WriteFileTest, ::testing::ValuesIn(writeCases),
                         [](const auto &info) { return std::string(nameOf(info.param.encoding)); });
INSTANTIATE_TEST_SUITE_P(Codecs, EmptyFileTest,
                         ::testing::Values(Encoding::Ansi, Encoding::Unicode,
                                           Encoding::UnicodeBigEndian, Encoding::Ascii,
                                           Encoding::Utf8, Encoding::Utf7),
                         [](const auto &info) { return std::string(nameOf(info.param)); });

// A UTF-8 file with its mark, CR LF breaks and an empty line comes back byte for byte. So loading
// must drop the mark and the breaks, and saving must add both back.
TEST_F(CodecFileTest, wellFormedUtf8FileComesBackByteForByte)
{
    const QByteArray original = QByteArrayLiteral("\xEF\xBB\xBF"
                                                  "first line\r\n"
                                                  "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\r\n"
                                                  "\r\n"
                                                  "caf\xC3\xA9 \xE2\x82\xAC\r\n");
    const QString path = m_dir.filePath(QStringLiteral("round.txt"));
    writeAll(path, original);
    LineList lines;
    LoadFromFile(lines, path, Codec::forEncoding(Encoding::Utf8));
    // Four lines, not five: the break after the last line does not start an empty fifth line.
    ASSERT_EQ(lines.count(), 4);
    SaveToFile(lines, path, Codec::forEncoding(Encoding::Utf8));
    EXPECT_EQ(readAll(path), original);
}

TEST_F(CodecFileTest, unrepresentableCharacterIsQuestionMarkWithoutFailure)
{
    // One '?' per character, not per UTF-16 unit: "é😀x" is four units but gives two question marks
    // and the x.
    EXPECT_EQ(save(Encoding::Ascii, {QStringLiteral("é😀x")}), hex("3f 3f 78 0d0a"));
    // Under the fixture's English locale, Ansi is 1252, which has no 中.
    EXPECT_EQ(save(Encoding::Ansi, {QStringLiteral("中x")}), hex("3f 78 0d0a"));
}

TEST_F(CodecFileTest, ansiIsCp1252UnderEnglishLocale)
{
    const Codec &ansi = Codec::forEncoding(Encoding::Ansi);
    EXPECT_EQ(ansi.codePage(), 1252);
    EXPECT_EQ(ansi.encoding(), Encoding::Ansi);
    EXPECT_EQ(ansi.encode(QStringLiteral("café €")), hex("636166e9 20 80"));
    EXPECT_EQ(ansi.decode(hex("636166e9 20 80")), QStringLiteral("café €"));
}

TEST(CodecTest, ansiIsGbkUnderChineseLocale)
{
    // CodecTest has no fixture, so this test sets its own locale; the old variables come back when
    // the test ends.
    const ScopedEnvironment locale("zh_CN.UTF-8");
    const Codec &ansi = Codec::forEncoding(Encoding::Ansi);
    EXPECT_EQ(ansi.codePage(), 936);
    EXPECT_TRUE(ansi.bom().isEmpty());
    // Under 936 the euro sign also takes one byte.
    EXPECT_EQ(ansi.encode(QStringLiteral("中文a€")), hex("d6d0 cec4 61 80"));
    EXPECT_EQ(ansi.decode(hex("d6d0 cec4 61 80")), QStringLiteral("中文a€"));
    // A lead byte without its trail byte does not decode.
    EXPECT_EQ(ansi.decode(hex("61 d6")), QStringLiteral("a\uFFFD"));
}

TEST(CodecTest, ansiFilesAreGbkUnderChineseLocale)
{
    const ScopedEnvironment locale("zh_CN.UTF-8");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gbk.txt"));
    LineList lines;
    lines.append(u"合并文本");
    lines.append(u"第二行 x");
    SaveToFile(lines, path, Codec::forEncoding(Encoding::Ansi));
    // Both lines end with CR LF; the Latin x and space stay single bytes.
    EXPECT_EQ(readAll(path), hex("bacf b2a2 cec4 b1be 0d0a b5da b6fe d0d0 20 78 0d0a"));
    LineList back;
    LoadFromFile(back, path, Codec::forEncoding(Encoding::Ansi));
    EXPECT_EQ(toStringList(back),
              (QStringList{QStringLiteral("合并文本"), QStringLiteral("第二行 x")}));
}

TEST(CodecTest, ansiFollowsTheLocaleOfEachCall)
{
    // Kept past the inner scope only to compare addresses.
    const Codec *chinese = nullptr;
    {
        const ScopedEnvironment locale("zh_CN.UTF-8");
        chinese = &Codec::forEncoding(Encoding::Ansi);
        // Within one locale, the Ansi codec is the same object on each call.
        EXPECT_EQ(&Codec::forEncoding(Encoding::Ansi), chinese);
    }
    const ScopedEnvironment locale("ru_RU.UTF-8");
    // Once the locale changes, forEncoding gives another codec, and Я encodes to one byte of a
    // Cyrillic code page.
    EXPECT_NE(&Codec::forEncoding(Encoding::Ansi), chinese);
    EXPECT_EQ(Codec::forEncoding(Encoding::Ansi).encode(QStringLiteral("Я")), hex("df"));
}

struct LocaleCase {
    const char *lcAll;
    const char *lcCtype;
    const char *lang;
    int codePage;
};

// A null variable prints as "-", so that cases differing only in which variables are set still
// print apart.
void PrintTo(const LocaleCase &c, std::ostream *os)
{
    *os << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcCtype ? c.lcCtype : "-") << ' '
        << (c.lang ? c.lang : "-");
}

class AnsiCodePageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(AnsiCodePageTest, comesFromTheLocaleTable)
{
    // All three variables are set for the test and restored after it.
    const ScopedEnvironment locale(GetParam().lcAll, GetParam().lcCtype, GetParam().lang);
    EXPECT_EQ(ansiCodePage(), GetParam().codePage);
    EXPECT_EQ(Codec::forEncoding(Encoding::Ansi).codePage(), GetParam().codePage);
}

// The last cases fix the order in which the variables are read. LC_ALL wins over LC_CTYPE and LANG
// (en_US gives 1252 despite ja and ko). LC_CTYPE wins over LANG (ja gives 932). An empty LC_ALL or
// LC_CTYPE is passed over, so th_TH in LANG gives 874. With nothing set, the result is 1252.
INSTANTIATE_TEST_SUITE_P(
    Locales, AnsiCodePageTest,
    ::testing::Values(
        LocaleCase{"zh_CN.UTF-8", nullptr, nullptr, 936},
        LocaleCase{"zh_SG", nullptr, nullptr, 936}, LocaleCase{"zh", nullptr, nullptr, 936},
        LocaleCase{"zh_TW.Big5", nullptr, nullptr, 950},
        LocaleCase{"zh_HK.UTF-8", nullptr, nullptr, 950},
        LocaleCase{"zh_MO", nullptr, nullptr, 950},
        LocaleCase{"ja_JP.eucJP", nullptr, nullptr, 932},
        LocaleCase{"ko_KR.UTF-8", nullptr, nullptr, 949},
        LocaleCase{"th_TH", nullptr, nullptr, 874}, LocaleCase{"vi_VN", nullptr, nullptr, 1258},
        LocaleCase{"pl_PL.UTF-8", nullptr, nullptr, 1250},
        LocaleCase{"sr_RS@latin", nullptr, nullptr, 1251},
        LocaleCase{"uk_UA.UTF-8", nullptr, nullptr, 1251},
        LocaleCase{"el_GR", nullptr, nullptr, 1253}, LocaleCase{"tr_TR", nullptr, nullptr, 1254},
        LocaleCase{"he_IL", nullptr, nullptr, 1255}, LocaleCase{"fa_IR", nullptr, nullptr, 1256},
        LocaleCase{"lv_LV", nullptr, nullptr, 1257},
        LocaleCase{"de_DE.UTF-8", nullptr, nullptr, 1252}, LocaleCase{"C", nullptr, nullptr, 1252},
        LocaleCase{"POSIX", nullptr, nullptr, 1252}, LocaleCase{nullptr, nullptr, nullptr, 1252},
        LocaleCase{nullptr, "ja_JP.UTF-8", "ko_KR.UTF-8", 932},
        LocaleCase{nullptr, nullptr, "ko_KR.UTF-8", 949}, LocaleCase{"", "", "th_TH", 874},
        LocaleCase{"en_US.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8", 1252}));

struct Utf8Case {
    const char *name;
    const char *bytesHex;
};

void PrintTo(const Utf8Case &c, std::ostream *os)
{
    *os << c.name;
}

// invalid counts the bytes that are not part of any well-formed sequence.
struct IllFormedCase {
    const char *name;
    const char *bytesHex;
    const char16_t *text; // what the bytes decode to
    qsizetype invalid;    // bytes that are not well-formed
};

void PrintTo(const IllFormedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each maximal ill-formed subpart becomes one U+FFFD, as ICU's own UTF-8
// converter does, and the text around it stays.
class IllFormedUtf8Test : public ::testing::TestWithParam<IllFormedCase> {};

// The ill-formed bytes sit between ASCII text, to show that the text around them is untouched.
// Three decoders must agree: decodeUtf8, the Utf8 codec and an ICU converter. The bytes are then
// decoded alone, with no text around them.
TEST_P(IllFormedUtf8Test, eachMaximalSubpartBecomesOneReplacementCharacter)
{
    const IllFormedCase &c = GetParam();
    const QByteArray bytes = "valid start " + hex(c.bytesHex) + " valid end";
    const QString expected = u"valid start " + QString::fromUtf16(c.text) + u" valid end";
    // Starts at -1, so a call that never sets the count fails the check.
    qsizetype invalid = -1;
    EXPECT_EQ(decodeUtf8(bytes, &invalid), expected);
    EXPECT_EQ(invalid, c.invalid);
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).decode(bytes), expected);
    EXPECT_EQ(IcuConverter("UTF-8", nullptr).decode(bytes), expected);
    EXPECT_EQ(decodeUtf8(hex(c.bytesHex), &invalid), QString::fromUtf16(c.text));
    EXPECT_EQ(invalid, c.invalid);
}

// A prefix of a sequence that was cut gives one U+FFFD for all its bytes: e4 b8 gives one
// replacement for two bytes. Bytes that can start no sequence give one each: overlong c0 80 gives
// two. In CutThenWellFormed, the cut e4 b8 is one replacement, after which the full sequence still
// decodes to 中.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, IllFormedUtf8Test,
    ::testing::Values(
        IllFormedCase{"OverlongNul", "c080", u"\uFFFD\uFFFD", 2},
        IllFormedCase{"OverlongC1", "c1bf", u"\uFFFD\uFFFD", 2},
        IllFormedCase{"OverlongThreeBytes", "e080af", u"\uFFFD\uFFFD\uFFFD", 3},
        IllFormedCase{"OverlongE09F", "e09fbf", u"\uFFFD\uFFFD\uFFFD", 3},
        IllFormedCase{"OverlongFourBytes", "f08fbfbf", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        IllFormedCase{"HighSurrogate", "eda080", u"\uFFFD\uFFFD\uFFFD", 3},
        IllFormedCase{"LowSurrogate", "edbfbf", u"\uFFFD\uFFFD\uFFFD", 3},
        IllFormedCase{"AboveMax", "f4908080", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        IllFormedCase{"LeadF5", "f5808080", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        IllFormedCase{"ByteFE", "fe", u"\uFFFD", 1}, IllFormedCase{"ByteFF", "ff", u"\uFFFD", 1},
        IllFormedCase{"LoneContinuation", "80", u"\uFFFD", 1},
        // The start of a sequence, cut: one U+FFFD for all of it.
        IllFormedCase{"CutTwoBytes", "c3", u"\uFFFD", 1},
        IllFormedCase{"CutThreeBytes", "e4b8", u"\uFFFD", 2},
        IllFormedCase{"CutFourBytes", "f09f98", u"\uFFFD", 3},
        IllFormedCase{"CutThenWellFormed", "e4b8e4b8ad", u"\uFFFD\u4E2D", 2},
        IllFormedCase{"ContinuationMissing", "c341", u"\uFFFDA", 1},
        IllFormedCase{"FiveByteForm", "f888808080", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 5},
        IllFormedCase{"ThirdByteNotContinuation", "e4b841", u"\uFFFDA", 2},
        IllFormedCase{"FourthByteNotContinuation", "f09f9841", u"\uFFFDA", 3}),
    caseName);

class StrictUtf8AcceptsTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(StrictUtf8AcceptsTest, boundaryDecodesLikeQt)
{
    // Each boundary value sits between an ASCII byte and a run of twenty ASCII bytes.
    const QByteArray bytes = "x" + hex(GetParam().bytesHex) + "0123456789abcdefghij";
    const QString text = Codec::forEncoding(Encoding::Utf8).decode(bytes);
    // Decoding must match Qt's own UTF-8 decoding, and encoding the result must give the exact
    // bytes back.
    EXPECT_EQ(text, QString::fromUtf8(bytes));
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).encode(text), bytes);
}

INSTANTIATE_TEST_SUITE_P(WellFormed, StrictUtf8AcceptsTest,
                         ::testing::Values(Utf8Case{"Nul", "00"}, Utf8Case{"Max1", "7f"},
                                           Utf8Case{"Min2", "c280"}, Utf8Case{"Max2", "dfbf"},
                                           Utf8Case{"Min3", "e0a080"},
                                           Utf8Case{"BeforeSurrogates", "ed9fbf"},
                                           Utf8Case{"AfterSurrogates", "ee8080"},
                                           Utf8Case{"Max3", "efbfbf"}, Utf8Case{"Min4", "f0908080"},
                                           Utf8Case{"Max4", "f48fbfbf"}),
                         caseName);

// The bytes grow by one letter per step, with é added at i = 0, 17, 34, 51 and 68, and every one
// of the 70 lengths is decoded.
TEST(CodecTest, utf8AsciiRunsOfEveryLengthDecode)
{
    QByteArray bytes;
    for (int i = 0; i < 70; ++i) {
        bytes += char('a' + i % 26);
        if (i % 17 == 0)
            bytes += "\xC3\xA9";
        EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).decode(bytes), QString::fromUtf8(bytes));
    }
}

// ASCII runs of every length, between characters of two, three and four
// bytes, and text that ends with each of them.
TEST(CodecTest, utf8AsciiRunsOfEveryLengthEncode)
{
    // One-, two- and four-unit characters and a pair of them. Step i appends others[i / 17 % 4]: é
    // at 0, 中 at 17, 😀 at 34, 中文 at 51, and é again at 68.
    const QStringView others[] = {u"é", u"中", u"😀", u"中文"};
    QString text;
    for (int i = 0; i < 70; ++i) {
        text += QChar(u'a' + i % 26);
        if (i % 17 == 0)
            text += others[i / 17 % 4];
        EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).encode(text), text.toUtf8());
        // Each text is also encoded with each of the others appended, so every step is checked
        // ending in every width.
        for (const QStringView last : others) {
            const QString ending = text + last;
            EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).encode(ending), ending.toUtf8());
        }
    }
}

TEST(CodecTest, utf8WritesUnpairedSurrogateAsReplacement)
{
    const QString text = QString(QChar(0xD800)) + u'a' + QChar(0xDC00);
    // An unpaired surrogate becomes the replacement character's three bytes in UTF-8, including a
    // high surrogate left alone at the end.
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).encode(text), hex("efbfbd 61 efbfbd"));
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf8).encode(QString(QChar(0xD83D))), hex("efbfbd"));
}

TEST(CodecTest, utf16WritesUnpairedSurrogatesUnchanged)
{
    const QString text = QString(QChar(0xDC00)) + u'a' + QChar(0xD800);
    // UTF-16 writes the same unpaired surrogates through unchanged, in each byte order.
    EXPECT_EQ(Codec::forEncoding(Encoding::Unicode).encode(text), hex("00dc 6100 00d8"));
    EXPECT_EQ(Codec::forEncoding(Encoding::UnicodeBigEndian).encode(text), hex("dc00 0061 d800"));
}

class Utf7RoundTripTest : public ::testing::TestWithParam<const char *> {};

TEST_P(Utf7RoundTripTest, decodesToTheSameText)
{
    const Codec &utf7 = Codec::forEncoding(Encoding::Utf7);
    const QString text = QString::fromUtf8(GetParam());
    const QByteArray bytes = utf7.encode(text);
    for (const char byte : bytes)
        EXPECT_LT(uchar(byte), 0x80) << "UTF-7 output is 7-bit";
    EXPECT_EQ(utf7.decode(bytes), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf7RoundTripTest,
                         ::testing::Values("plain text", "中文", "1 + 1 = 2", "+", "a+-b", "+中+",
                                           "😀 emoji", "mixed 中 and ascii~\\", "a\r\nb"));

TEST(CodecTest, utf7WritesPlusAsPlusMinus)
{
    // A literal '+' is written as "+-", and Chinese as a base64 run closed with '-'.
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf7).encode(QStringLiteral("a+b")), QByteArray("a+-b"));
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf7).encode(QStringLiteral("中文")),
              QByteArray("+Ti1lhw-"));
}

class TextEncoderPiecesTest : public ::testing::TestWithParam<Encoding> {};

TEST_P(TextEncoderPiecesTest, piecesGiveTheBytesOfTheWhole)
{
    // The zh_CN locale makes Ansi code page 936, which can encode the Chinese in the text.
    const ScopedEnvironment locale("zh_CN.UTF-8");
    const Codec &codec = Codec::forEncoding(GetParam());
    // 11 UTF-16 units, so there are 12 cuts (0 to 11), some of them falling inside a surrogate
    // pair or inside UTF-7's base64 run.
    const QString text = QStringLiteral("ab中文😀+x😀y");
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // A new encoder for each cut, so no state carries over from the previous cut.
        TextEncoder encoder(codec);
        QByteArray bytes;
        encoder.encode(QStringView(text).first(cut), bytes);
        encoder.encode(QStringView(text).sliced(cut), bytes);
        // finish adds whatever the encoder still holds, such as the end of a UTF-7 run, so the
        // bytes are complete only after it.
        encoder.finish(bytes);
        EXPECT_EQ(bytes, codec.encode(text)) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, TextEncoderPiecesTest,
                         ::testing::Values(Encoding::Ansi, Encoding::Unicode,
                                           Encoding::UnicodeBigEndian, Encoding::Ascii,
                                           Encoding::Utf8, Encoding::Utf7),
                         [](const auto &info) { return std::string(nameOf(info.param)); });

TEST(CodecTest, forEncodingKeepsOneCodecPerEncoding)
{
    // Ansi is left out because its codec follows the locale of each call.
    for (const Encoding encoding : {Encoding::Unicode, Encoding::UnicodeBigEndian, Encoding::Ascii,
                                    Encoding::Utf8, Encoding::Utf7}) {
        EXPECT_EQ(&Codec::forEncoding(encoding), &Codec::forEncoding(encoding));
        EXPECT_EQ(Codec::forEncoding(encoding).encoding(), encoding);
    }
}

} // namespace
