// The fast paths of a merge (output written while the files are read, files
// copied instead of converted when they come back unchanged) must give the
// very bytes of the plain path, which collects every line and saves the list.
// MergeRun takes the streamed path when the caller keeps no lines and its
// options cannot change during the run; run(rows, lines) and options that may
// change take the plain path.
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

struct Locale {
    const char *name;
};

void PrintTo(const Locale &locale, std::ostream *os)
{
    *os << locale.name;
}

// Keeps inputs and outputs in one temporary folder. It runs the same rows down either path and
// returns the bytes written.
class Merger {
public:
    Merger()
    {
        m_settings.folder = m_dir.path();
        m_settings.extension = QStringLiteral(".txt");
    }

    MergeSettings &settings() { return m_settings; }

    void addFile(const QByteArray &bytes)
    {
        // Names follow the row count, so a missing file uses up a number: in0.txt, gone.txt, then
        // in2.txt.
        const QString name = QStringLiteral("in%1.txt").arg(m_rows.size());
        writeAll(m_dir.filePath(name), bytes);
        m_rows.append({m_dir.path() + u'/', name});
    }
    void addMissingFile() { m_rows.append({m_dir.path() + u'/', QStringLiteral("gone.txt")}); }

    // Different output names keep the two results from overwriting each other in the shared
    // folder.
    QByteArray streamed() { return merge(QStringLiteral("streamed"), false); }
    QByteArray plain() { return merge(QStringLiteral("plain"), true); }

    // The failure text of a run that is to fail, streamed or plain.
    QString failure(bool keepLines)
    {
        QString text;
        EXPECT_FALSE(run(keepLines, text)) << "the run reported success";
        return text;
    }

    QString folder() const { return m_dir.path(); }

private:
    bool run(bool keepLines, QString &failure)
    {
        // Only runs that keep no lines declare their options constant, which together with
        // run(rows) selects the streamed path.
        m_settings.constantDuringRun = !keepLines;
        MergeRun run(m_settings);
        run.setErrorHandler([&failure](const QString &text) { failure = text; });
        LineList lines;
        // The list overload collects every line, so it is the plain path.
        const MergeResult result = keepLines ? run.run(m_rows, lines) : run.run(m_rows);
        return result.outcome == RunOutcome::Done;
    }

    QByteArray merge(const QString &name, bool keepLines)
    {
        m_settings.name = name;
        QString failure;
        EXPECT_TRUE(run(keepLines, failure)) << failure.toStdString();
        return readAll(m_dir.filePath(name + QStringLiteral(".txt")));
    }

    QTemporaryDir m_dir;
    MergeSettings m_settings;
    QList<FileRow> m_rows;
};

// Each value is truncated to one byte, so 0xFF is stored as the byte 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// Puts the encoding's mark first when asked, then the text in that encoding.
QByteArray encoded(Encoding encoding, QStringView text, bool withMark)
{
    const Codec &codec = Codec::forEncoding(encoding);
    return (withMark ? codec.bom().toByteArray() : QByteArray()) + codec.encode(text);
}

// A file of its own bytes, or of a text that each encoding writes its way.
struct FileCase {
    const char *name;
    QByteArray (*make)(Encoding);
};

const FileCase fileCases[] = {
    {"everyKindOfBreak",
     [](Encoding e) { return encoded(e, u"a\r\nb\nc\rd\n\re\r\r\nf\n\n", true); }},
    {"lastLineWithoutBreak", [](Encoding e) { return encoded(e, u"x\r\ny", false); }},
    {"loneCrAtTheEnd", [](Encoding e) { return encoded(e, u"x\r", true); }},
    {"nulInsideALine", [](Encoding e) { return encoded(e, QStringView(u"a\0b\r\nc", 6), true); }},
    {"nulAtALineStart", [](Encoding e) { return encoded(e, QStringView(u"a\r\n\0b", 5), true); }},
    {"nulAfterEmptyLine",
     [](Encoding e) { return encoded(e, QStringView(u"a\r\r\0b", 5), false); }},
    {"nulFirst", [](Encoding e) { return encoded(e, QStringView(u"\0a\r\n", 4), true); }},
    {"onlyTheMark", [](Encoding e) { return encoded(e, u"", true); }},
    {"empty", [](Encoding) { return QByteArray(); }},
    {"cleanCrLfText",
     [](Encoding e) {
         return encoded(e, u"\u4E2D\u6587\u884C\r\nLatin Words Here\r\n\u00E9t\u00E9\r\n", true);
     }},
    {"chineseWithLfBreaks",
     [](Encoding e) { return encoded(e, u"\u6C49\u5B57\n\u4E00\u4E8C\u4E09\nabc", false); }},
    {"anotherEncodingsMark",
     [](Encoding) {
         // A UTF-8 mark whatever encoding the run is set to.
         return bytes({0xEF, 0xBB, 0xBF, 'a', '\r', '\n'});
     }},
    {"utf16Marks",
     [](Encoding) {
         // A little-endian mark followed by a big-endian one inside the same file.
         return bytes({0xFF, 0xFE, 'a', 0, 0xFE, 0xFF, 'b', 0});
     }},
    {"oddLastByte",
     [](Encoding) {
         // Nine bytes, so the last UTF-16 unit is cut in half.
         return bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b'});
     }},
    {"unpairedSurrogates",
     [](Encoding) {
         // U+D800 and U+DC00 kept apart by "a", then a high surrogate as the last unit.
         return bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0, 0x00, 0xDC, '\n', 0, 0x3D, 0xD8});
     }},
    {"overlongUtf8",
     [](Encoding) {
         // C0 AF is an overlong two-byte form, invalid in UTF-8.
         return bytes({'o', 'k', '\n', 0xC0, 0xAF, '\n'});
     }},
    {"encodedSurrogateUtf8",
     [](Encoding) {
         // ED A0 80 encodes a surrogate, which UTF-8 forbids.
         return bytes({'a', '\n', 0xED, 0xA0, 0x80});
     }},
    {"cutOffUtf8",
     [](Encoding) {
         // The first two bytes of a three-byte sequence, then end of file.
         return bytes({'a', '\r', '\n', 0xE4, 0xB8});
     }},
    {"aboveUnicodeUtf8",
     [](Encoding) {
         // A four-byte form above U+10FFFF.
         return bytes({0xF4, 0x90, 0x80, 0x80});
     }},
    {"onlyC0", [](Encoding) { return bytes({0xC0}); }},
    {"gbkWithBadPairs",
     [](Encoding) {
         return bytes({0xD6, 0xD0, '\r', '\n', 0x81, 0x30, 'x', '\n', 0xFF, 0x80, 0xB0});
     }},
    {"loneLeadByteAtTheEnd",
     [](Encoding) {
         return bytes({'a', '\n', 0xB0});
     }},
    {"highBytes",
     [](Encoding) {
         return bytes({0xE9, 't', 0xE9, '\r', '\n', 0x81, 0x8D, 0x9D});
     }},
    {"utf7Text", [](Encoding) { return QByteArray("Hi +ZeVnLIqe- there\r\n+AGEAYgBj-\n"); }},
};

struct PathCase {
    Encoding encoding;
    const char *locale;
    bool nameLine;
    bool blankLine;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << encodingNames().at(int(c.encoding)).toStdString() << '_' << c.locale
        << (c.nameLine ? "_name" : "") << (c.blankLine ? "_blank" : "");
}

class FastPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FastPathTest, everyEdgeCaseFileGivesThePlainPathsBytes)
{
    const PathCase &param = GetParam();
    const LocaleScope locale(param.locale);
    for (const FileCase &fileCase : fileCases) {
        Merger merger;
        merger.settings().textEncoding = param.encoding;
        merger.settings().withFileName = param.nameLine;
        merger.settings().withBlankLine = param.blankLine;
        merger.addFile(fileCase.make(param.encoding));
        // A missing file between two copies checks that both paths handle a failed read mid-run
        // the same way.
        merger.addMissingFile();
        merger.addFile(fileCase.make(param.encoding));
        EXPECT_EQ(merger.streamed(), merger.plain()) << fileCase.name;
    }
}

// splitmix64, for files that are the same on every run.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint32_t below(std::uint32_t n)
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Scales the top 32 bits into 0..n-1 by multiply and shift. Example: top bits 0x80000000
        // and n 10 give 5.
        return std::uint32_t(((z ^ (z >> 31)) >> 32) * n >> 32);
    }

private:
    std::uint64_t m_state;
};

TEST_P(FastPathTest, generatedCorpusGivesThePlainPathsBytes)
{
    const PathCase &param = GetParam();
    const LocaleScope locale(param.locale);
    // Seeded from the case so each case gets its own fixed files.
    Random random(std::uint64_t(param.encoding) * 131 + std::uint64_t(param.nameLine));
    static const char16_t pieces[] = {u'a',      u'Z',      u' ',      u'\r',     u'\n', u'\u4E2D',
                                      u'\u6587', u'\u00E9', u'\u20AC', u'\uFF21', u'.',  u'0'};
    Merger merger;
    merger.settings().textEncoding = param.encoding;
    merger.settings().withFileName = param.nameLine;
    merger.settings().withBlankLine = param.blankLine;
    for (int f = 0; f < 40; ++f) {
        QString text;
        const std::uint32_t length = random.below(3000);
        for (std::uint32_t i = 0; i < length; ++i)
            text += QChar(pieces[random.below(sizeof pieces / sizeof *pieces)]);
        // One file in ten gets a NUL at a random place, including the ends.
        if (random.below(10) == 0)
            text.insert(random.below(std::uint32_t(text.size() + 1)), QChar(0));
        QByteArray file = encoded(param.encoding, text, random.below(2) == 0);
        // Now and then a byte that no encoding likes, or one cut off.
        if (random.below(6) == 0 && !file.isEmpty())
            file[random.below(std::uint32_t(file.size()))] = char(0xFF);
        if (random.below(8) == 0)
            file.chop(1);
        merger.addFile(file);
    }
    EXPECT_EQ(merger.streamed(), merger.plain());
}

// Long text that already ends every line with CR LF is copied in one piece
// after a check of many units at a time; one flaw anywhere (a lone CR or LF,
// LF CR, a NUL, no break at the end) must still come out as the plain path
// writes it.
TEST_P(FastPathTest, longCleanTextWithOneFlawGivesThePlainPathsBytes)
{
    const PathCase &param = GetParam();
    const LocaleScope locale(param.locale);
    QString clean;
    for (int line = 0; clean.size() < 700; ++line)
        clean += QString(line * 7 % 23, QChar(line % 3 ? u'x' : u'\u4E2D')) + u"\r\n";
    const QStringView flaws[] = {u"\n", u"\r", u"\n\r", QStringView(u"\0", 1), u"\r\r\n"};
    Merger merger;
    merger.settings().textEncoding = param.encoding;
    merger.settings().withFileName = param.nameLine;
    merger.settings().withBlankLine = param.blankLine;
    merger.addFile(encoded(param.encoding, clean, true));
    // A second copy with its last break dropped and no mark.
    merger.addFile(encoded(param.encoding, clean.chopped(2), false));
    // Each flaw goes at every fifth position, giving about 140 positions × 5 flaws extra files. A
    // mark goes on the even positions.
    for (qsizetype at = 0; at < clean.size(); at += 5) {
        for (const QStringView flaw : flaws) {
            QString text = clean;
            text.insert(at, flaw);
            merger.addFile(encoded(param.encoding, text, at % 2 == 0));
        }
    }
    EXPECT_EQ(merger.streamed(), merger.plain());
}

std::vector<PathCase> pathCases()
{
    // Each of 6 encodings in zh_CN with name and blank line both off or both on, plus two mixed
    // Ansi cases in other locales: 14 cases.
    std::vector<PathCase> cases;
    for (Encoding e : {Encoding::Ansi, Encoding::Unicode, Encoding::UnicodeBigEndian,
                       Encoding::Ascii, Encoding::Utf8, Encoding::Utf7}) {
        for (bool name : {false, true})
            cases.push_back({e, "zh_CN.UTF-8", name, name});
        if (e == Encoding::Ansi) {
            cases.push_back({e, "en_US.UTF-8", true, false});
            cases.push_back({e, "ja_JP.UTF-8", false, true});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Encodings, FastPathTest, ::testing::ValuesIn(pathCases()),
                         [](const ::testing::TestParamInfo<PathCase> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             std::string text = name.str();
                             // Test names may hold only letters, digits and underscores, so the
                             // dots and dashes in locale names become underscores.
                             for (char &c : text) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return text;
                         });

// Files long enough to be written straight from the memory they were read
// into, one beyond what the writer may lag behind, between many short ones.
TEST(StreamedMerge, bigAndSmallFilesTogetherGiveThePlainPathsBytes)
{
    const LocaleScope locale("zh_CN.UTF-8");
    QString clean;
    // At least 1 << 20 units, so the huge file below is built from whole copies.
    for (int line = 0; clean.size() < (1 << 20); ++line)
        clean += QString(line % 61, QChar(line % 2 ? u'x' : u'\u4E2D')) + u"\r\n";
    // The first 100000 units with LF breaks only.
    QString lfOnly = clean.first(100'000);
    lfOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Unicode, Encoding::Ansi}) {
        Merger merger;
        merger.settings().textEncoding = encoding;
        merger.settings().withFileName = true;
        QByteArray huge;
        // At least 17 MiB of bytes in one file.
        while (huge.size() < (qsizetype(17) << 20))
            huge += encoded(encoding, clean, false);
        merger.addFile(huge);
        for (int f = 0; f < 60; ++f) {
            merger.addFile(encoded(encoding, clean.first(f * 37 % 500), f % 2));
            // At f 0, 20 and 40, three more big files go in: clean, LF-only, and one with a single
            // bad byte.
            if (f % 20 == 0) {
                merger.addFile(encoded(encoding, clean.first(200'000 + f), true));
                merger.addFile(encoded(encoding, lfOnly, false));
                QByteArray flawed = encoded(encoding, clean.first(300'000), false);
                // One byte past 250000 is set to 0xFF, deep inside the 300000-unit file.
                flawed[250'001] = char(0xFF);
                merger.addFile(flawed);
            }
        }
        // Compared with == so a failure does not print megabytes of bytes.
        EXPECT_TRUE(merger.streamed() == merger.plain()) << int(encoding);
    }
}

TEST(StreamedMerge, missingOutputFolderFailsAsThePlainPathDoes)
{
    Merger merger;
    merger.settings().textEncoding = Encoding::Utf8;
    merger.addFile("a\r\n");
    merger.addFile("b\r\n");
    // Moved after the inputs are written, so only the output folder is missing.
    merger.settings().folder = merger.folder() + QStringLiteral("/missing");
    merger.settings().name = QStringLiteral("all");
    const QString streamed = merger.failure(false);
    EXPECT_TRUE(streamed.startsWith(QStringLiteral("ClassName: EFCreateError\rMessage: ")))
        << streamed.toStdString();
    // The plain run must fail with the same text.
    EXPECT_EQ(streamed, merger.failure(true));
    // Neither run created the missing folder.
    EXPECT_FALSE(QFile::exists(merger.settings().folder));
}

TEST(StreamedMerge, outputThatIsAnInputReadsTheOldContentFirst)
{
    Merger merger;
    merger.settings().textEncoding = Encoding::Utf8;
    merger.addFile("one\n");
    merger.addFile("two\r\n");
    // The output is the second input, in1.txt.
    merger.settings().name = QStringLiteral("in1");
    // Set directly because this run calls MergeRun itself with rows only, which takes the streamed
    // path.
    merger.settings().constantDuringRun = true;
    MergeRun run(merger.settings());
    ASSERT_TRUE(run.run({{merger.folder() + u'/', QStringLiteral("in0.txt")},
                         {merger.folder() + u'/', QStringLiteral("in1.txt")}})
                    .outcome
                == RunOutcome::Done);
    QFile output(merger.folder() + QStringLiteral("/in1.txt"));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    // The output starts with a UTF-8 mark, and "one" gets CR LF. The old "two" of in1.txt shows it
    // was read before being overwritten.
    EXPECT_EQ(output.readAll(), QByteArray("\xEF\xBB\xBFone\r\ntwo\r\n"));
}

// Every byte pair of the double-byte code pages: files of pairs that come
// back unchanged are copied, the others converted; both as the plain path.
class EveryPairTest : public ::testing::TestWithParam<Locale> {};

TEST_P(EveryPairTest, everyLeadAndTrailByteGivesThePlainPathsBytes)
{
    const LocaleScope locale(GetParam().name);
    Merger merger;
    merger.settings().textEncoding = Encoding::Ansi;
    // Every lead byte from 0x80, each with all 255 trail bytes from 0x01, one pair per CR LF line.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        QByteArray all;
        for (int trail = 0x01; trail < 0x100; ++trail) {
            all += char(lead);
            all += char(trail);
            all += "\r\n";
        }
        merger.addFile(all);
        // The same pairs without the ones that do not decode on their own,
        // so that most files are clean enough to be copied.
        const Codec &codec = Codec::forEncoding(Encoding::Ansi);
        QByteArray clean;
        // Trails from 0x40; a pair is kept only if on its own it decodes to one character that is
        // not U+FFFD.
        for (int trail = 0x40; trail < 0x100; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            const QString text = codec.decode(QByteArrayView(pair, 2));
            if (text.size() == 1 && text.at(0) != QChar(0xFFFD)) {
                clean += QByteArrayView(pair, 2);
                // An LF after each trail that is a multiple of 7, so the clean files have lines of
                // varied length.
                clean += trail % 7 ? "" : "\n";
            }
        }
        merger.addFile(clean);
    }
    EXPECT_EQ(merger.streamed(), merger.plain());
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryPairTest,
                         ::testing::Values(Locale{"zh_CN.UTF-8"}, Locale{"zh_TW.UTF-8"},
                                           Locale{"ja_JP.UTF-8"}, Locale{"ko_KR.UTF-8"},
                                           Locale{"ru_RU.UTF-8"}, Locale{"C"}),
                         [](const ::testing::TestParamInfo<Locale> &info) {
                             std::string text = info.param.name;
                             for (char &c : text) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return text;
                         });

} // namespace
