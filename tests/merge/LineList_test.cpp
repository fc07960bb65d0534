/*
 * Tests for the line list and the file code around it: splitting text into lines, appending,
 * sorting, picking lines by index, loading and saving with a codec, and the errors raised when a
 * file cannot be opened or does not fit in memory. The helpers toStringList and listOf turn line
 * lists into string lists and back, so each test can build its input and compare its result as a
 * QStringList. Every split case runs twice, once through splitIntoLines and once through a UTF-8
 * file given to LoadFromFile, so both paths must break lines the same way. Tests that change
 * process limits run in a forked child, so the limit ends with that child.
 */
#include "merge/base/Exceptions.h"
#include "merge/base/PhaseWatch.h"
#include "merge/disk/FileReading.h"
#include "merge/disk/LineListFile.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "support/LoadFromFile.h"
#include "support/QtPrinters.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <stop_token>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Copies every line view into an owned QString, so a whole list can be compared with EXPECT_EQ
// against an expected QStringList and printed when it differs.
QStringList toStringList(const LineList &lines)
{
    QStringList list;
    for (const QStringView line : lines)
        list.append(line.toString());
    return list;
}

// Appends each string in order. It is the reverse of toStringList and is used to set up starting
// contents.
LineList listOf(const QStringList &lines)
{
    LineList list;
    for (const QString &line : lines)
        list.append(line);
    return list;
}

// The text keeps its own length because several cases hold NUL characters, and a read up to the
// terminator would stop at the first one.
struct SplitCase {
    const char *name;
    const char16_t *text;
    qsizetype length;
    QStringList lines;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the literal as an array reference so its length comes from the array size and not from the
// first NUL. For example, u"a\0b\r\nc" has N = 7, so the length is 6 and the embedded NUL stays in
// the text.
template<qsizetype N>
SplitCase split(const char *name, const char16_t (&text)[N], QStringList lines)
{
    return {name, text, N - 1, std::move(lines)};
}

class SplitIntoLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitIntoLinesTest, givesTheseLines)
{
    LineList lines;
    splitIntoLines(QStringView(GetParam().text, GetParam().length), lines);
    EXPECT_EQ(toStringList(lines), GetParam().lines);
}

// Writes the same text as UTF-8, embedded NULs included, and loads it back. File loading must
// therefore end the text at a NUL and treat every break exactly as splitIntoLines does.
TEST_P(SplitIntoLinesTest, fileGivesTheSameLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("split.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringView(GetParam().text, GetParam().length).toUtf8());
    file.close();
    LineList lines;
    LoadFromFile(lines, path, Codec::forEncoding(Encoding::Utf8));
    EXPECT_EQ(toStringList(lines), GetParam().lines);
}

// Shared expected lines. The QString none is null, and it compares equal to an empty line.
const QString a = QStringLiteral("a");
const QString b = QStringLiteral("b");
const QString c = QStringLiteral("c");
const QString none;

// CR LF is one break, while LF CR and CR CR are two. A break at the end adds no line, so u"a\n\n"
// gives "a" and one empty line. The first NUL ends the text even right after a break, and tab,
// form feed and vertical tab stay inside a line.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitIntoLinesTest,
    ::testing::Values(split("CrLf", u"a\r\nb", {a, b}),
                      split("LfCrIsTwoBreaks", u"a\n\rb", {a, none, b}),
                      split("CrCr", u"a\r\rb", {a, none, b}), split("LoneLf", u"a\nb", {a, b}),
                      split("LoneCr", u"a\rb", {a, b}), split("FinalLfAddsNoLine", u"a\n", {a}),
                      split("LfLf", u"a\n\n", {a, none}), split("CrLfAlone", u"\r\n", {none}),
                      split("NulEndsText", u"a\0b\r\nc", {a}), split("LeadingNul", u"\0a", {}),
                      split("NulAfterBreak", u"a\r\n\0b", {a}), split("Empty", u"", {}),
                      split("LastLineWithoutBreak", u"a\r\nb\r\nc", {a, b, c}),
                      split("CrLfCrLf", u"\r\n\r\n", {none, none}),
                      split("OtherControlsStay", u"a\tb\fc\x0B", {QStringLiteral("a\tb\fc\x0B")})),
    [](const auto &info) { return std::string(info.param.name); });

// An empty string is kept as a line of its own, repeated lines are all kept, at() and [] give the
// same lines, and non-Latin text passes through unchanged.
TEST(LineListTest, appendKeepsOrderAndDuplicates)
{
    LineList lines;
    EXPECT_TRUE(lines.isEmpty());
    lines.append(u"b");
    lines.append(u"");
    lines.append(u"b");
    lines.append(u"中文");
    EXPECT_EQ(lines.count(), 4);
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.at(0), u"b");
    EXPECT_EQ(lines[1], u"");
    EXPECT_EQ(lines[3], u"中文");
    EXPECT_EQ(toStringList(lines), (QStringList{b, none, b, QStringLiteral("中文")}));
}

// Appending a list to itself must copy the four lines it had before the append, so the result is
// eight lines and not an endless or corrupted list. Appending an empty list changes nothing.
TEST(LineListTest, appendListAddsAllItsLinesAfterOurs)
{
    LineList lines = listOf({a, b});
    lines.append(listOf({c, none}));
    EXPECT_EQ(toStringList(lines), (QStringList{a, b, c, none}));
    lines.append(lines);
    EXPECT_EQ(toStringList(lines), (QStringList{a, b, c, none, a, b, c, none}));
    LineList empty;
    empty.append(lines);
    EXPECT_EQ(empty.count(), 8);
    lines.append(LineList());
    EXPECT_EQ(lines.count(), 8);
}

// After clear, begin equals end, and the list still takes a reserve call and new lines.
TEST(LineListTest, clearEmptiesAndListStaysUsable)
{
    LineList lines = listOf({a, b});
    lines.clear();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(lines.begin(), lines.end());
    lines.reserve(10, 100);
    lines.append(u"x");
    EXPECT_EQ(toStringList(lines), QStringList{QStringLiteral("x")});
}

// The comparator looks only at the first character, so b1 and b2 tie, and so do a1 and a2. A
// stable sort keeps each tied pair in its input order.
TEST(LineListTest, sortIsStable)
{
    LineList lines = listOf({QStringLiteral("b1"), QStringLiteral("a1"), QStringLiteral("b2"),
                             QStringLiteral("a2"), QStringLiteral("c")});
    lines.sort([](QStringView x, QStringView y) { return x.first(1) < y.first(1); });
    EXPECT_EQ(toStringList(lines), (QStringList{QStringLiteral("a1"), QStringLiteral("a2"),
                                                QStringLiteral("b1"), QStringLiteral("b2"), c}));
}

// Indices are taken in the order given, and repeats are allowed: {2, 0, 2} on {a, b, c} gives {c,
// a, c}. An empty index list leaves no lines.
TEST(LineListTest, keepOnlyTakesTheseLinesInThisOrder)
{
    LineList lines = listOf({a, b, c});
    const qsizetype indices[] = {2, 0, 2};
    lines.keepOnly(indices);
    EXPECT_EQ(toStringList(lines), (QStringList{c, a, c}));
    lines.keepOnly({});
    EXPECT_TRUE(lines.isEmpty());
}

// Loading into a list that already holds three lines replaces them, and the final CR LF adds no
// line, so only "new" remains.
TEST(LineListTest, loadReplacesAllLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new\r\n");
    file.close();
    LineList lines = listOf({a, b, c});
    LoadFromFile(lines, path, Codec::forEncoding(Encoding::Utf8));
    EXPECT_EQ(toStringList(lines), QStringList{QStringLiteral("new")});
}

TEST(LineListTest, longLinesCrossingEncoderChunksRoundTrip)
{
    // Lines longer than the pieces the writer encodes at a time, with a
    // surrogate pair at every possible place of a cut.
    QString longLine;
    // Each pass adds "x" and one emoji, which is a surrogate pair, so the line is 2,100,000 UTF-16
    // units long.
    for (int i = 0; i < 700000; ++i)
        longLine += QStringLiteral("x😀");
    // Dropping the first "x" moves every surrogate pair over by one unit, so between the two long
    // lines a cut at any position lands both between a pair's halves and outside a pair.
    const LineList lines = listOf({longLine, a, longLine.sliced(1)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    // Each encoding overwrites the same path and reads it back with the same codec. The encoding
    // is printed when a comparison fails.
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Unicode, Encoding::Utf7}) {
        SaveToFile(lines, path, Codec::forEncoding(encoding));
        LineList back;
        LoadFromFile(back, path, Codec::forEncoding(encoding));
        EXPECT_EQ(toStringList(back), toStringList(lines)) << int(encoding);
    }
}

// The stop is requested before the save starts. The save must then report failure, leave the old
// contents byte for byte, and leave nothing beside the file.
TEST(LineListTest, saveToldToStopLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
    old.close();
    // Several chunks, so that writing has begun when the stop comes.
    const LineList lines = listOf({QString(3'000'000, u'x'), a});
    std::stop_source stop;
    stop.request_stop();
    PhaseWatch watch(stop.get_token());
    EXPECT_FALSE(SaveToFile(lines, path, Codec::forEncoding(Encoding::Utf8), &watch));
    // The test expects exactly one chunk, kSaveChunkChars, counted as done before the stop takes
    // effect.
    EXPECT_EQ(watch.done(), std::size_t(kSaveChunkChars));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old\r\n"));
    // Only all.txt is listed, hidden entries included, so no partial or temporary file is left in
    // the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("all.txt")});
}

// prepare makes the path to open inside the test's folder, and systemText is the system's error
// text that must end the message.
struct OpenFailureCase {
    const char *name;
    const char *systemText;
    QString (*prepare)(const QTemporaryDir &dir);
};

void PrintTo(const OpenFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

// The message is "Cannot open file \"<path>\". " followed by the system text. readFileBytes must
// throw the same exception type for the same path.
TEST_P(OpenFailureTest, raisesEFOpenErrorNamingThePath)
{
    QTemporaryDir dir;
    const QString path = GetParam().prepare(dir);
    LineList lines = listOf({a});
    try {
        LoadFromFile(lines, path, Codec::forEncoding(Encoding::Utf8));
        FAIL() << "no failure";
    } catch (const EFOpenError &failure) {
        EXPECT_EQ(failure.className(), QStringLiteral("EFOpenError"));
        EXPECT_EQ(failure.message(), QStringLiteral("Cannot open file \"") + path
                                         + QStringLiteral("\". ")
                                         + QString::fromUtf8(GetParam().systemText));
    }
    EXPECT_THROW(readFileBytes(path), EFOpenError);
}

// A FIFO and /dev/zero both expect "Invalid argument", so a path that is not a regular file is
// turned down before any read. Otherwise the FIFO could wait for a writer and /dev/zero would
// never reach an end.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{
            "MissingFile", "No such file or directory",
            [](const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("gone.txt")); }},
        OpenFailureCase{"Folder", "Is a directory",
                        [](const QTemporaryDir &dir) { return dir.path(); }},
        OpenFailureCase{"Fifo", "Invalid argument",
                        [](const QTemporaryDir &dir) {
                            const QString path = dir.filePath(QStringLiteral("fifo.txt"));
                            // EXPECT_EQ is used rather than ASSERT_EQ, because the ASSERT macros
                            // can only be used in functions that return void.
                            EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                            return path;
                        }},
        OpenFailureCase{"Device", "Invalid argument",
                        [](const QTemporaryDir &) { return QStringLiteral("/dev/zero"); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The exact whole message for a path whose folder does not exist.
TEST(ReadFileBytesTest, exactMessageForMissingFile)
{
    try {
        readFileBytes(QStringLiteral("/no/such/folder/a.txt"));
        FAIL() << "no failure";
    } catch (const EFOpenError &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Cannot open file \"/no/such/folder/a.txt\". "
                                                    "No such file or directory"));
    }
}

TEST(ReadFileBytesTest, unreadableFileRaisesPermissionDenied)
{
    QTemporaryDir dir;
    // Mode 0755 on the folder lets an ordinary user reach the file inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = dir.filePath(QStringLiteral("secret.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    // Mode 0200 makes the file write-only for its owner, so opening it for reading fails for
    // anyone without root rights.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
    // Permission bits do not stop root: the read is done as an ordinary user.
    const Unprivileged result = asUnprivileged(dir.path(), [&path]() {
        try {
            readFileBytes(path);
        } catch (const EFOpenError &failure) {
            return failure.message()
                   == QStringLiteral("Cannot open file \"") + path
                          + QStringLiteral("\". Permission denied");
        }
        return false;
    });
    // Skips the test when no ordinary user can be used or that user cannot reach the folder,
    // instead of failing it.
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, dir.path());
    EXPECT_EQ(result, Unprivileged::Passed);
}

TEST(ReadFileBytesTest, readsEveryByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bytes.bin"));
    QByteArray bytes;
    // char(i * 7) cycles through all 256 byte values, zero and the high-bit bytes included, so any
    // byte lost or changed on the way shows up.
    for (int i = 0; i < 200000; ++i)
        bytes += char(i * 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_EQ(readFileBytes(path), bytes);
}

// Child exit codes: 42 means EOutOfMemory was raised with the expected message and class name, 2
// means the limit could not be set, 3 means the message or class was wrong, 4 means some other
// exception, and 1 means the load succeeded.
TEST(LoadFromFileTest, fileLargerThanMemoryRaisesEOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    {
        // Sparse: takes no disk space, but reading it needs 4 GiB of memory.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // qint64(4) << 30 is 4 GiB.
        ASSERT_TRUE(file.resize(qint64(4) << 30));
    }
    // The address-space limit is set in a child, where it cannot hurt the
    // other tests.
    const pid_t child = ::fork();
    if (child == 0) {
        // The soft and hard address-space limits are both 1 GiB, a quarter of what reading the
        // file needs.
        const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        try {
            LineList lines;
            LoadFromFile(lines, path, Codec::forEncoding(Encoding::Utf8));
        } catch (const EOutOfMemory &failure) {
            ::_exit(failure.message() == QStringLiteral("Out of memory")
                            && failure.className() == QStringLiteral("EOutOfMemory")
                        ? 42
                        : 3);
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(1);
    }
    int status = 0;
    // The parent waits for that child and requires a normal exit with code 42. A crash or a signal
    // fails the test.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
#endif
}

} // namespace
