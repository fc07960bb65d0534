// Files big enough to be looked at where they lie: one whose bytes already
// are the output's is copied from the file by the kernel, one whose line
// breaks need fixing is fixed in the pass that checks it; either way the
// output is the plain path's, byte for byte, and a stop or a full disk ends
// the run as anywhere else.
#include "MergeRunTest.h"
#include "merge/base/PhaseWatch.h"
#include "merge/run/FileReadAhead.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "support/QtPrinters.h"

#include <csignal>
#include <sys/resource.h>

namespace {

class LocaleScope {
public:
    explicit LocaleScope(const char *name)
        : m_old(qgetenv("LC_ALL"))
        , m_had(qEnvironmentVariableIsSet("LC_ALL"))
    {
        qputenv("LC_ALL", name);
    }
    ~LocaleScope()
    {
        if (m_had)
            qputenv("LC_ALL", m_old);
        else
            qunsetenv("LC_ALL");
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Chinese and Latin lines of 1 to 60 characters, about chars in all.
QString someLines(qsizetype chars, QStringView lineBreak)
{
    QString text;
    for (int line = 0; text.size() < chars; ++line)
        text += QString(line % 61, QChar(line % 3 ? u'\u4E2D' : u'x')) + lineBreak;
    return text;
}

struct BigCase {
    const char *name;
    QByteArray (*make)(const Codec &);
};

// A flaw near the end of a big file, where the check meets it last.
QByteArray withFlawLate(const Codec &codec, QStringView flaw)
{
    QString text = someLines(300'000, u"\r\n");
    text.insert(text.size() - 10, flaw);
    return codec.encode(text);
}

const BigCase bigCases[] = {
    {"crLf", [](const Codec &c) { return c.encode(someLines(300'000, u"\r\n")); }},
    {"crLfWithMark",
     [](const Codec &c) {
         return QByteArray(c.bom().toByteArray() + c.encode(someLines(300'000, u"\r\n")));
     }},
    {"lf", [](const Codec &c) { return c.encode(someLines(300'000, u"\n")); }},
    {"loneLfLate", [](const Codec &c) { return withFlawLate(c, u"\n"); }},
    {"loneCrLate", [](const Codec &c) { return withFlawLate(c, u"\r"); }},
    {"nulLate", [](const Codec &c) { return withFlawLate(c, QStringView(u"\0", 1)); }},
    {"noFinalBreak",
     [](const Codec &c) { return c.encode(QString(someLines(300'000, u"\r\n") + u"tail")); }},
    {"badBytesLate",
     [](const Codec &c) {
         QByteArray bytes = c.encode(someLines(300'000, u"\r\n"));
         return bytes.insert(bytes.size() - 20, "\xFF\xFF");
     }},
    {"empty", [](const Codec &) { return QByteArray(); }},
    {"onlyTheMark", [](const Codec &c) { return c.bom().toByteArray(); }},
    {"manyPieces", [](const Codec &c) { return c.encode(someLines(2'500'000, u"\r\n")); }},
};

class BigFilesTest : public MergeRunTest {
protected:
    // The rows' files through the read-ahead that looks at big files where
    // they lie, whatever the file system.
    QByteArray inPlace(const QList<FileRow> &rows)
    {
        const QString output = path(QStringLiteral("inplace.txt"));
        {
            StreamedOutput streamed(output, Codec::forEncoding(m_settings.textEncoding));
            QStringList paths;
            for (const FileRow &row : rows)
                paths.append(row.path());
            FileReadAhead files(
                paths,
                [&streamed](QByteArrayView bytes, QByteArray &written) {
                    return streamed.plan(bytes, written);
                },
                true);
            for (qsizetype i = 0; i < paths.size(); ++i)
                EXPECT_TRUE(streamed.append(*files.next(), streamed.codec()));
            streamed.commit();
        }
        return readFile(QStringLiteral("inplace.txt"));
    }

    QByteArray output(bool streamed, const QList<FileRow> &rows)
    {
        m_settings.constantDuringRun = streamed;
        m_settings.name = streamed ? QStringLiteral("streamed") : QStringLiteral("plain");
        expectDone(merge(rows));
        return readFile(m_settings.name + m_settings.extension);
    }
};

TEST_F(BigFilesTest, eachKindGivesThePlainPathsBytes)
{
    const LocaleScope locale("zh_CN.UTF-8");
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Ansi, Encoding::Unicode}) {
        m_settings.textEncoding = encoding;
        const Codec &codec = Codec::forEncoding(encoding);
        QList<FileRow> rows;
        for (const BigCase &c : bigCases) {
            rows.append(writeFile(QString::fromLatin1(c.name), c.make(codec)));
            // Alone, and after a short file that leaves bytes to be written
            // before the copy.
            const QList<FileRow> alone{rows.back()};
            SCOPED_TRACE(testing::Message() << c.name << " in " << int(encoding));
            const QByteArray plain = output(false, alone);
            EXPECT_TRUE(output(true, alone) == plain);
            EXPECT_TRUE(inPlace(alone) == plain);
        }
        rows.insert(1, writeFile(QStringLiteral("short"), codec.encode(u"short\nlines\n")));
        m_settings.withFileName = m_settings.withBlankLine = false;
        EXPECT_TRUE(inPlace(rows) == output(false, rows)) << int(encoding);
        for (const bool names : {false, true}) {
            m_settings.withFileName = names;
            m_settings.withBlankLine = names;
            EXPECT_TRUE(output(true, rows) == output(false, rows)) << int(encoding);
        }
        m_settings.withFileName = m_settings.withBlankLine = false;
    }
}

// What the read-ahead makes of a big file: a clean one is copied from the
// file, an LF one is fixed in memory, and either stops between its pieces.
TEST_F(BigFilesTest, cleanFileIsCopiedFromTheFileAndStopsBetweenPieces)
{
    const Codec &utf8 = Codec::forEncoding(Encoding::Utf8);
    const QByteArray clean = bigCases[1].make(utf8);
    const QByteArray lf = bigCases[2].make(utf8);
    writeFile(QStringLiteral("clean"), clean);
    writeFile(QStringLiteral("lf"), lf);
    writeFile(QStringLiteral("all.txt"), "old\r\n");
    for (const bool stopped : {false, true}) {
        std::stop_source stop;
        if (stopped)
            stop.request_stop();
        const PhaseWatch watch(stop.get_token());
        StreamedOutput output(path(QStringLiteral("all.txt")), utf8, &watch);
        FileReadAhead files(
            {path(QStringLiteral("clean")), path(QStringLiteral("lf"))},
            [&output](QByteArrayView bytes, QByteArray &written) {
                return output.plan(bytes, written);
            },
            true);
        const std::optional<FileReadAhead::File> copied = files.next();
        ASSERT_TRUE(copied.has_value());
        EXPECT_TRUE(copied->source && copied->bytes.isEmpty());
        EXPECT_EQ(copied->size, clean.size());
        EXPECT_EQ(output.append(*copied, utf8), !stopped);
        const std::optional<FileReadAhead::File> fixed = files.next();
        ASSERT_TRUE(fixed.has_value());
        EXPECT_EQ(fixed->shape, FileShape::Written);
        EXPECT_EQ(output.append(*fixed, utf8), !stopped);
        if (!stopped)
            output.commit();
    }
    QByteArray lfFixed = lf;
    lfFixed.replace("\n", "\r\n");
    EXPECT_TRUE(readFile(QStringLiteral("all.txt")) == "\xEF\xBB\xBF" + clean.sliced(3) + lfFixed);
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("all.txt"), QStringLiteral("clean"),
                                            QStringLiteral("lf")}));
}

// A full disk (here a limit on file size) met while a big file is copied is
// a write error, and the old output stays.
TEST_F(BigFilesTest, fullDiskDuringACopyFailsAndKeepsTheOldOutput)
{
    m_settings.textEncoding = Encoding::Utf8;
    m_settings.constantDuringRun = true;
    writeFile(QStringLiteral("all.txt"), "old\r\n");
    const QList<FileRow> rows{
        writeFile(QStringLiteral("a"), bigCases[10].make(Codec::forEncoding(Encoding::Utf8)))};
    const ChildRun run = mergeInChild(rows, []() {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_TRUE(run.exited && !run.succeeded);
    EXPECT_TRUE(run.error.startsWith("ClassName: EWriteError\rMessage: "))
        << run.error.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old\r\n"));
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("a"), QStringLiteral("all.txt")}));
}

} // namespace
