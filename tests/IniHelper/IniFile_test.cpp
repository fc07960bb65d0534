/*
 * Pins down IniFile's reading and writing rules with hand-written files. Table-driven cases either
 * read a key of section Main or write one and compare the whole file byte for byte. Single tests
 * cover creating the file, defaults without a file, how numbers and booleans are written and
 * parsed, values beginning with U+FEFF, and the 2047-character limit on reads. Each table case
 * carries a name that becomes its test's name.
 */
#include "IniHelper/IniFile.h"
#include "IniTestSupport.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace std::string_literals;

namespace {

// The members are declared in this order because each one is made from the one before it.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Config.ini"));
    IniFile ini{path};
};

// Reads of hand-written files: what each layout yields for section "Main".
struct ReadCase {
    const char *name;
    // A std::string built with the s suffix keeps NUL bytes that a plain char pointer would end
    // at; expected is a u16string for the same reason.
    std::string file;
    const char16_t *key;
    std::u16string expected;
};

// GoogleTest takes the case's name as the test's name, so each name must be unique and made only
// of letters, digits and underscores.
std::string readCaseName(const ::testing::TestParamInfo<ReadCase> &info)
{
    return info.param.name;
}

class IniFileReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniFileReadTest, yieldsTheStoredValueOrTheDefault)
{
    const ReadCase &c = GetParam();
    writeBytes(path, bytesOf(c.file));
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QString::fromUtf16(c.key),
                             QStringLiteral("default")),
              QStringView(c.expected).toString());
    // Every read must also leave the file unchanged.
    EXPECT_EQ(readBytes(path), bytesOf(c.file)) << "a read changed the file";
}

// Section and key names match without regard to case, non-ASCII ones too. Only the first section
// of a name is searched, and the first matching key wins. Blanks around names are dropped, but
// blanks around a value are kept. LF, CR or CRLF ends a line, so one line holding both [Main] and
// Key=1 is only a section line. A leading UTF-8 mark is skipped, but U+FEFF elsewhere is data.
// UTF-16 in either byte order is read, and an odd last byte is ignored.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IniFileReadTest,
    ::testing::Values(
        ReadCase{"plain", "[Main]\r\nKey=1\r\n", u"Key", u"1"},
        ReadCase{"sectionInOtherCase", "[mAIN]\r\nKey=1\r\n", u"Key", u"1"},
        ReadCase{"keyInOtherCase", "[Main]\r\nkEY=1\r\n", u"Key", u"1"},
        ReadCase{"nonAsciiKeyInOtherCase", "[Main]\r\n\xC3\x84rger=1\r\n", u"\u00E4RGER", u"1"},
        ReadCase{"missingSection", "[Other]\r\nKey=1\r\n", u"Key", u"default"},
        ReadCase{"missingKey", "[Main]\r\nOther=1\r\n", u"Key", u"default"},
        ReadCase{"keyOfAnotherSection", "[Main]\r\nA=1\r\n[Other]\r\nKey=2\r\n", u"Key",
                 u"default"},
        ReadCase{"keyBeforeAnySection", "Key=1\r\n[Main]\r\n", u"Key", u"default"},
        ReadCase{"emptyValue", "[Main]\r\nKey=\r\n", u"Key", u""},
        ReadCase{"valueRunsPastFurtherEquals", "[Main]\r\nKey=a=b\r\n", u"Key", u"a=b"},
        ReadCase{"blanksAroundKeyNameIgnored", "[Main]\r\n  Key \t=1\r\n", u"Key", u"1"},
        ReadCase{"blanksAroundValueKept", "[Main]\r\nKey= 1 \r\n", u"Key", u" 1 "},
        ReadCase{"quotesKept", "[Main]\r\nKey=\"D:\\\"\r\n", u"Key", u"\"D:\\\""},
        ReadCase{"blanksAroundSectionName", "  [ Main ]  ; note\r\nKey=1\r\n", u"Key", u"1"},
        ReadCase{"sectionWithoutClosingBracket", "[Main\r\nKey=1\r\n", u"Key", u"1"},
        ReadCase{"lineWithoutEqualsIsNoKey", "[Main]\r\nKey\r\n", u"Key", u"default"},
        ReadCase{"lineWithoutEqualsSkipped", "[Main]\r\nKey\r\nKey=2\r\n", u"Key", u"2"},
        ReadCase{"commentIsNoKey", "[Main]\r\n;Key=1\r\nKey=2\r\n", u"Key", u"2"},
        ReadCase{"firstOfDuplicateKeys", "[Main]\r\nKey=1\r\nKEY=2\r\n", u"Key", u"1"},
        ReadCase{"firstOfDuplicateSections", "[Main]\r\nKey=1\r\n[main]\r\nKey=2\r\n", u"Key",
                 u"1"},
        ReadCase{"onlyFirstOfDuplicateSectionsSearched", "[Main]\r\nA=1\r\n[Main]\r\nKey=2\r\n",
                 u"Key", u"default"},
        ReadCase{"lineFeedsOnly", "[Main]\nA=0\nKey=1\n", u"Key", u"1"},
        ReadCase{"carriageReturnsOnly", "[Main]\rA=0\rKey=1\r", u"Key", u"1"},
        ReadCase{"lastLineWithoutLineEnd", "[Main]\r\nKey=1", u"Key", u"1"},
        ReadCase{"noLineEndAtAll", "[Main] Key=1", u"Key", u"default"},
        ReadCase{"nulByteInValue", "[Main]\r\nKey=a\0b\r\n"s, u"Key", u"a\0b"s},
        ReadCase{"nulBytesElsewhere", "\0\0\r\n[Main]\r\nX=\0\r\nKey=1\r\n"s, u"Key", u"1"},
        ReadCase{"binaryGarbage", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xFE[\x01=\x80"s, u"Key",
                 u"default"},
        ReadCase{"utf8Value", "[Main]\r\nKey=\xE4\xB8\xAD\xE6\x96\x87\r\n", u"Key",
                 u"\u4E2D\u6587"},
        ReadCase{"invalidUtf8Replaced", "[Main]\r\nKey=a\xFF\r\n", u"Key", u"a\uFFFD"},
        ReadCase{"utf8ByteOrderMark", "\xEF\xBB\xBF[Main]\r\nKey=1\r\n", u"Key", u"1"},
        ReadCase{"markOnlyAtFileStart", "[Main]\r\nKey=\xEF\xBB\xBF\xEF\xBB\xBFx\r\n", u"Key",
                 u"\uFEFF\uFEFFx"},
        ReadCase{"keyNameBeginningWithMarkIsAnotherKey", "[Main]\r\n\xEF\xBB\xBFKey=1\r\n", u"Key",
                 u"default"},
        ReadCase{"utf16LittleEndian", utf16Le(u"; \u6CE8\r\n[Main]\r\nKey=\u4E2D\u6587\r\n"),
                 u"Key", u"\u4E2D\u6587"},
        ReadCase{"utf16BigEndian", utf16Be(u"[Main]\r\nKey=\u4E2D\u6587\r\n"), u"Key",
                 u"\u4E2D\u6587"},
        ReadCase{"utf16WithOddLastByte", utf16Le(u"[Main]\r\nKey=1") + "\x41", u"Key", u"1"}),
    readCaseName);

// Writes into hand-written files: the whole file afterwards, byte for byte.
struct WriteCase {
    const char *name;
    std::string before;
    const char16_t *key;
    std::u16string value;
    std::string after;
};

std::string writeCaseName(const ::testing::TestParamInfo<WriteCase> &info)
{
    return info.param.name;
}

class IniFileWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// Each write must succeed and leave exactly the after bytes.
TEST_P(IniFileWriteTest, changesOnlyTheKeyLine)
{
    const WriteCase &c = GetParam();
    writeBytes(path, bytesOf(c.before));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Main"), QString::fromUtf16(c.key),
                                QStringView(c.value).toString()));
    EXPECT_EQ(readBytes(path), bytesOf(c.after));
}

// A file with comments, blank lines and three sections. Key also appears in Other, so a write to
// Main that touched Other's line would show.
const std::string handWritten = "; txtmerge settings\r\n"
                                "[Other]\r\n"
                                "Key=other\r\n"
                                "\r\n"
                                "[Main]\r\n"
                                "LastFolder=/home/me/\r\n"
                                "; the merge options\r\n"
                                "Key=0\r\n"
                                "Encoding=3\r\n"
                                "\r\n"
                                "[Tail]\r\n"
                                "X=1\r\n";

// Replaces only the first occurrence. A from that is missing makes std::string::replace throw
// out_of_range when the cases are built.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    return text.replace(text.find(from), from.size(), to);
}

// A replaced line keeps its name, the blanks before '=' and its line end, but loses the old value
// and its blanks. A new key goes after the section's last key line, or right after the section
// line when there is none. A new section goes at the file's end. New lines end in CRLF, with a
// CRLF first added to a last line that lacks one. Only the first of duplicate keys or sections is
// touched. A value is cut at its first line break. The mark, the UTF-16 byte order and an odd last
// byte are all kept.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IniFileWriteTest,
    ::testing::Values(
        WriteCase{"firstWriteIntoEmptyFile", "", u"Key", u"1", "[Main]\r\nKey=1\r\n"},
        WriteCase{"replaceInMiddleKeepsCommentsAndSections", handWritten, u"Key", u"1",
                  replaced(handWritten, "Key=0", "Key=1")},
        WriteCase{"replaceKeepsNameAsWrittenAndLineEnd", "[main]\n  kEY = old  \nA=1\n", u"Key",
                  u"new", "[main]\n  kEY =new\nA=1\n"},
        WriteCase{"replaceInLastLineWithoutLineEnd", "[Main]\r\nKey=1", u"Key", u"2",
                  "[Main]\r\nKey=2"},
        WriteCase{"replaceWithEmptyValue", "[Main]\r\nKey=1\r\n", u"Key", u"",
                  "[Main]\r\nKey=\r\n"},
        WriteCase{"addAfterLastKeyLineOfSection", handWritten, u"New", u"x",
                  replaced(handWritten, "Encoding=3\r\n", "Encoding=3\r\nNew=x\r\n")},
        WriteCase{"addToSectionWithoutKeys", "[Main]\r\n; none yet\r\n[Other]\r\n", u"New", u"x",
                  "[Main]\r\nNew=x\r\n; none yet\r\n[Other]\r\n"},
        WriteCase{"addAfterLastLineWithoutLineEnd", "[Main]\r\nA=1", u"New", u"x",
                  "[Main]\r\nA=1\r\nNew=x\r\n"},
        WriteCase{"addAfterSectionLineWithoutLineEnd", "[Main]", u"New", u"x",
                  "[Main]\r\nNew=x\r\n"},
        WriteCase{"addSectionAtEnd", "[Other]\r\nB=2\r\n", u"Key", u"1",
                  "[Other]\r\nB=2\r\n[Main]\r\nKey=1\r\n"},
        WriteCase{"addSectionAfterLastLineWithoutLineEnd", "[Other]\r\nB=2", u"Key", u"1",
                  "[Other]\r\nB=2\r\n[Main]\r\nKey=1\r\n"},
        WriteCase{"addSectionToLineFeedFile", "x\n", u"Key", u"1", "x\n[Main]\r\nKey=1\r\n"},
        WriteCase{"addSectionToFileWithoutLineEnds", "Key=1", u"Key", u"1",
                  "Key=1\r\n[Main]\r\nKey=1\r\n"},
        WriteCase{"replaceFirstOfDuplicateKeys", "[Main]\r\nKey=1\r\nKey=2\r\n", u"Key", u"9",
                  "[Main]\r\nKey=9\r\nKey=2\r\n"},
        WriteCase{"addToFirstOfDuplicateSections", "[Main]\r\nA=1\r\n[MAIN]\r\nKey=2\r\n", u"Key",
                  u"9", "[Main]\r\nA=1\r\nKey=9\r\n[MAIN]\r\nKey=2\r\n"},
        WriteCase{"lineWithoutEqualsKept", "[Main]\r\nKey\r\nA=1\r\n", u"Key", u"9",
                  "[Main]\r\nKey\r\nA=1\r\nKey=9\r\n"},
        WriteCase{"nulAndInvalidBytesKept", "\0\xB0\xA1\r\n[Main]\r\nKey=\xFF\0\r\n"s, u"Key", u"9",
                  "\0\xB0\xA1\r\n[Main]\r\nKey=9\r\n"s},
        WriteCase{"valueStoredUpToItsFirstLineBreak", "", u"Key", u"a\r\n[Main]\r\nKeepOnTop=0",
                  "[Main]\r\nKey=a\r\n"},
        WriteCase{"nonAsciiValueAsUtf8", "", u"Key", u"\u4E2D\u6587",
                  "[Main]\r\nKey=\xE4\xB8\xAD\xE6\x96\x87\r\n"},
        WriteCase{"utf8ByteOrderMarkKept", "\xEF\xBB\xBF[Main]\r\nKey=1\r\n", u"Key", u"2",
                  "\xEF\xBB\xBF[Main]\r\nKey=2\r\n"},
        WriteCase{"fileOfOnlyUtf8ByteOrderMark", "\xEF\xBB\xBF", u"Key", u"1",
                  "\xEF\xBB\xBF[Main]\r\nKey=1\r\n"},
        WriteCase{"utf16LittleEndianKept", utf16Le(u"; \u6CE8\r\n[Main]\r\nKey=1\r\n"), u"Key",
                  u"\u4E2D\u6587", utf16Le(u"; \u6CE8\r\n[Main]\r\nKey=\u4E2D\u6587\r\n")},
        WriteCase{"utf16LittleEndianNewSection", utf16Le(u"[Other]\r\n"), u"Key", u"1",
                  utf16Le(u"[Other]\r\n[Main]\r\nKey=1\r\n")},
        WriteCase{"utf16BigEndianKept", utf16Be(u"[Main]\r\nA=1\r\n"), u"Key", u"\u4E2D",
                  utf16Be(u"[Main]\r\nA=1\r\nKey=\u4E2D\r\n")},
        WriteCase{"utf16OddLastByteKept", utf16Le(u"[Main]\r\n") + "\x41", u"Key", u"1",
                  utf16Le(u"[Main]\r\nKey=1\r\n") + "\x41"}),
    writeCaseName);

TEST_F(IniFileTest, firstWriteCreatesFileWithSectionAndKey)
{
    ASSERT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ini.writeBool(QStringLiteral("Main"), QStringLiteral("Key"), true));
    // The first write creates the file with the section and the key, CRLF line ends and no mark.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nKey=1\r\n"));
}

TEST_F(IniFileTest, readingWithoutFileGivesDefaultsAndCreatesNoFile)
{
    const QString main = QStringLiteral("Main");
    EXPECT_EQ(ini.readString(main, QStringLiteral("LastFolder"), QStringLiteral("D:\\")),
              QStringLiteral("D:\\"));
    EXPECT_TRUE(ini.readBool(main, QStringLiteral("KeepOnTop"), true));
    EXPECT_FALSE(ini.readBool(main, QStringLiteral("KeepOnTop"), false));
    EXPECT_EQ(ini.readInteger(main, QStringLiteral("Encoding"), 0), 0);
    EXPECT_EQ(ini.readInteger(main, QStringLiteral("Encoding"), 7), 7);
    // Reads without a file return each default, even opposite defaults for one key, and never
    // create the file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, numbersAndBooleansAreWrittenAsDecimalText)
{
    const QString main = QStringLiteral("Main");
    ASSERT_TRUE(ini.writeInteger(main, QStringLiteral("Encoding"), -1));
    // It is written as -2147483647 - 1 because 2147483648 does not fit in int, so -2147483648
    // written plainly would have a wider type.
    ASSERT_TRUE(ini.writeInteger(main, QStringLiteral("Low"), -2147483647 - 1));
    ASSERT_TRUE(ini.writeBool(main, QStringLiteral("On"), true));
    ASSERT_TRUE(ini.writeBool(main, QStringLiteral("Off"), false));
    // Booleans are written as 1 and 0.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nEncoding=-1\r\nLow=-2147483648\r\n"
                                          "On=1\r\nOff=0\r\n"));
    EXPECT_EQ(ini.readInteger(main, QStringLiteral("Encoding"), 0), -1);
    EXPECT_TRUE(ini.readBool(main, QStringLiteral("On"), false));
    EXPECT_FALSE(ini.readBool(main, QStringLiteral("Off"), true));
}

// A stored boolean is read by the number rule with 1 or 0 as its default.
struct BoolCase {
    // The text that follows KeepOnTop= in the file.
    const char *stored;
    bool defaultValue;
    bool expected;
};

// GoogleTest uses this to show a failing case as its line in the file.
void PrintTo(const BoolCase &c, std::ostream *os)
{
    *os << "KeepOnTop=" << c.stored << " default " << c.defaultValue;
}

class IniFileBoolTest : public IniFileTest, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(IniFileBoolTest, readsNonZeroAsTrueAndNoNumberAsDefault)
{
    writeBytes(path, QByteArray("[Main]\r\nKeepOnTop=") + GetParam().stored + "\r\n");
    EXPECT_EQ(
        ini.readBool(QStringLiteral("Main"), QStringLiteral("KeepOnTop"), GetParam().defaultValue),
        GetParam().expected);
}

// Any nonzero number is true, and 0 and $0 are false. Text that is not a whole number, such as
// "true", "1x" or nothing, gives the default, which the pairs with both defaults show. A leading
// blank is accepted.
INSTANTIATE_TEST_SUITE_P(Stored, IniFileBoolTest,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"2", false, true}, BoolCase{"-1", false, true},
                                           BoolCase{"$0", true, false},
                                           BoolCase{"true", true, true},
                                           BoolCase{"true", false, false}, BoolCase{"", true, true},
                                           BoolCase{"", false, false}, BoolCase{"1x", true, true},
                                           BoolCase{"1x", false, false},
                                           BoolCase{" 1", false, true}));

struct IntegerCase {
    const char *stored;
    qint32 expected;
};

void PrintTo(const IntegerCase &c, std::ostream *os)
{
    *os << "Encoding=" << c.stored;
}

class IniFileIntegerTest : public IniFileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IniFileIntegerTest, readsTheNumberOrTheDefaultZero)
{
    writeBytes(path, QByteArray("[Main]\r\nEncoding=") + GetParam().stored + "\r\n");
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Encoding"), 0),
              GetParam().expected);
}

// 0x and $ mark hexadecimal, and $FFFFFFFF reads as -1. A trailing letter, nothing, 2147483648 and
// FFFFFFFF with no prefix all expect 0, which with default 0 cannot be told apart from the
// default.
INSTANTIATE_TEST_SUITE_P(Stored, IniFileIntegerTest,
                         ::testing::Values(IntegerCase{"3", 3}, IntegerCase{"0x3", 3},
                                           IntegerCase{"$3", 3}, IntegerCase{"3a", 0},
                                           IntegerCase{"", 0}, IntegerCase{"2147483648", 0},
                                           IntegerCase{"-1", -1}, IntegerCase{"5", 5},
                                           IntegerCase{"9", 9}, IntegerCase{"FFFFFFFF", 0},
                                           IntegerCase{"$FFFFFFFF", -1}));

// Only the first bytes of the file can be a byte-order mark; U+FEFF anywhere
// else, the start of a value included, is a character like any other.
TEST_F(IniFileTest, valueBeginningWithByteOrderMarkReadsBack)
{
    const QString main = QStringLiteral("Main");
    const QString marks = QStringLiteral("\uFEFF\uFEFF");
    const QString folder = QStringLiteral("\uFEFF/home/\uFEFF");
    // A null array stands for no file at all. The others are a lone UTF-8 mark, a plain UTF-8 file
    // and two files built with utf16Le and utf16Be.
    const QList<QByteArray> files{QByteArray(), "\xEF\xBB\xBF", "[Main]\r\nA=1\r\n",
                                  bytesOf(utf16Le(u"")), bytesOf(utf16Be(u"[Main]\r\n"))};
    for (const QByteArray &before : files) {
        QFile::remove(path);
        // isNull, not isEmpty, tells the no-file case from the others, and the file was removed
        // just before.
        if (!before.isNull())
            writeBytes(path, before);
        ASSERT_TRUE(ini.writeString(main, QStringLiteral("Encoding"), marks));
        ASSERT_TRUE(ini.writeString(main, QStringLiteral("LastFolder"), folder));
        // On failure, the file's bytes are printed in hex.
        EXPECT_EQ(ini.readString(main, QStringLiteral("Encoding"), QString()), marks)
            << readBytes(path).toHex(' ').toStdString();
        EXPECT_EQ(ini.readString(main, QStringLiteral("LastFolder"), QString()), folder);
        EXPECT_EQ(ini.readString(main, QStringLiteral("A"), QStringLiteral("d")),
                  before.contains("A=1") ? QStringLiteral("1") : QStringLiteral("d"));
    }
    QFile::remove(path);
    ASSERT_TRUE(ini.writeString(main, QStringLiteral("Encoding"), marks));
    // A new file gets no mark at its start, so each U+FEFF of the value is stored as EF BB BF
    // right after '=' and reads back as a character.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nEncoding=\xEF\xBB\xBF\xEF\xBB\xBF\r\n"));
}

TEST_F(IniFileTest, longValueReadsBackAsItsFirst2047Characters)
{
    const QString main = QStringLiteral("Main");
    const QString ascii = QString(3000, u'a');
    const QString chinese = QString(3000, QChar(0x4E2D));
    ASSERT_TRUE(ini.writeString(main, QStringLiteral("LastFolder"), ascii));
    ASSERT_TRUE(ini.writeString(main, QStringLiteral("Chinese"), chinese));
    EXPECT_EQ(ini.readString(main, QStringLiteral("LastFolder"), QString()), ascii.left(2047));
    EXPECT_EQ(ini.readString(main, QStringLiteral("Chinese"), QString()), chinese.left(2047));
    // The write stores the whole value; only the read cuts it short.
    EXPECT_TRUE(readBytes(path).contains(ascii.toUtf8())) << "the whole value is stored";

    // This UTF-16LE file's value is 6000 'b' bytes with no line end. Each pair 62 62 reads as
    // U+6262, giving 3000 units, of which 2047 come back.
    writeBytes(path, bytesOf(utf16Le(u"[Main]\r\nLastFolder=")) + QByteArray(6000, 'b'));
    EXPECT_EQ(ini.readString(main, QStringLiteral("LastFolder"), QString()),
              QString(2047, QChar(0x6262)));
}

} // namespace
