/*
 * Checks how a merge reads each input's bytes: detected per file, one chosen input encoding for
 * every file, or the output's encoding when neither is asked for. It also checks how bytes that
 * are not text become U+FFFD and are counted per file. Every test runs twice through
 * INSTANTIATE_TEST_SUITE_P, with constantDuringRun on (streamed) and off (gathered), and both ways
 * must produce the same bytes and reports.
 */
#include "MergeRunTest.h"

#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "support/Encoded.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

namespace {

// The three texts differ in line endings (CRLF, LF, CRLF) and in how much ASCII they hold. The
// merged output turns kSecond's LF into CRLF.
const QString kFirst = QStringLiteral("第一章\r\n少年回来了。\r\n");
const QString kSecond = QStringLiteral("第二章\n“你知道吗？”\n");
const QString kThird = QStringLiteral("第三章\r\n秘密 QQ 2023\r\n");

// Written as the files are read, or gathered line by line: both ways read
// each file with its own codec. On a Chinese system, where "ANSI" is GBK.
class MergeRunDetection : public MergeRunTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        MergeRunTest::SetUp();
        // The suite's bool parameter picks between writing while reading and gathering lines
        // first.
        m_settings.constantDuringRun = GetParam();
    }
    // Wires the input report so that each file read appends its name and the codec's display name,
    // plus " ?" when detection was not confident.
    MergeResult mergeReporting(const QList<FileRow> &rows)
    {
        return merge(rows, nullptr, [this](MergeRun &run) {
            run.setInputReport([this](const QString &path, const DetectedEncoding &found) {
                m_reports.append(QFileInfo(path).fileName() + u' ' + found.codec->displayName()
                                 + (found.confident ? u"" : u" ?"));
            });
        });
    }
    // Held as a member so the Chinese UTF-8 locale is in place for the whole test, fixture and
    // body alike.
    const LocaleScope m_locale{"zh_CN.UTF-8"};
    QStringList m_reports;
};

// GBK, UTF-16BE with a mark, plain UTF-8, and five bytes that match no encoding. The reports come
// in list order, the GBK file is named GB18030, and only the last carries the " ?" of a guess.
TEST_P(MergeRunDetection, eachFileIsReadInItsOwnEncoding)
{
    m_settings.textEncoding = Encoding::Utf8;
    m_settings.detectEncodings = true;
    const QList<FileRow> rows = {
        writeFile(QStringLiteral("1.txt"), encoded(936, kFirst)),
        writeFile(QStringLiteral("2.txt"), encoded(1201, kSecond, true)),
        writeFile(QStringLiteral("3.txt"), encoded(65001, kThird)),
        writeFile(QStringLiteral("4.txt"), QByteArray("\x01\x02\x80\x81\x03", 5)),
    };
    // 4.txt has no final newline, but the output ends it with CRLF like every other line.
    expectDone(mergeReporting(rows));

    // The last file cannot be told: read as UTF-8, its two bytes that are
    // not text become U+FFFD.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              encoded(65001,
                      QStringLiteral("第一章\r\n少年回来了。\r\n第二章\r\n“你知道吗？”\r\n")
                          + kThird + QStringLiteral("\x01\x02\uFFFD\uFFFD\x03\r\n"),
                      true));
    EXPECT_EQ(m_reports,
              (QStringList{QStringLiteral("1.txt GB18030"), QStringLiteral("2.txt UTF-16BE"),
                           QStringLiteral("3.txt UTF-8"), QStringLiteral("4.txt UTF-8 ?")}));
}

// With readEncoding set to Unicode, no detection runs. Both files are read as UTF-16LE, with or
// without a mark, and neither report is marked as a guess. 1.txt's mark does not reach the text.
TEST_P(MergeRunDetection, oneInputEncodingReadsEveryFile)
{
    m_settings.textEncoding = Encoding::Utf8;
    m_settings.readEncoding = Encoding::Unicode;
    const QList<FileRow> rows = {
        writeFile(QStringLiteral("1.txt"), encoded(1200, kFirst, true)),
        writeFile(QStringLiteral("2.txt"), encoded(1200, kThird)),
    };
    expectDone(mergeReporting(rows));

    EXPECT_EQ(readFile(QStringLiteral("all.txt")), encoded(65001, kFirst + kThird, true));
    EXPECT_EQ(m_reports,
              (QStringList{QStringLiteral("1.txt UTF-16LE"), QStringLiteral("2.txt UTF-16LE")}));
}

// With neither detection nor a read encoding, each file is read in the output's encoding, UTF-8,
// with no guess mark.
TEST_P(MergeRunDetection, withoutAskingEveryFileIsReadInTheOutputsEncoding)
{
    m_settings.textEncoding = Encoding::Utf8;
    const QList<FileRow> rows = {
        writeFile(QStringLiteral("1.txt"), encoded(65001, kFirst)),
        writeFile(QStringLiteral("2.txt"), encoded(936, kThird)),
    };
    expectDone(mergeReporting(rows));

    // Read as UTF-8, the GBK file's Chinese characters are not text: each
    // maximal ill-formed subpart becomes U+FFFD.
    const QString replaced = QString(6, QChar::ReplacementCharacter) + QStringLiteral("\r\n")
                             + QString(4, QChar::ReplacementCharacter)
                             + QStringLiteral(" QQ 2023\r\n");
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), encoded(65001, kFirst + replaced, true));
    EXPECT_EQ(m_reports,
              (QStringList{QStringLiteral("1.txt UTF-8"), QStringLiteral("2.txt UTF-8")}));
}

// 乙丙 comes once as GBK and once as UTF-16BE. Decoded, both are the same line, so it appears once,
// and the three lines that remain come out sorted. This holds both in memory and under a 4096-byte
// budget.
TEST_P(MergeRunDetection, duplicateRemovalReadsEachFileInItsOwnEncodingToo)
{
    m_settings.textEncoding = Encoding::Utf8;
    m_settings.detectEncodings = true;
    m_settings.withoutDuplicates = true;
    const QList<FileRow> rows = {
        writeFile(QStringLiteral("1.txt"), encoded(936, QStringLiteral("甲乙\r\n乙丙\r\n"))),
        writeFile(QStringLiteral("2.txt"), encoded(1201, QStringLiteral("乙丙\r\n丙丁\r\n"), true)),
    };
    for (const qint64 memory : {qint64(0), qint64(4096)}) {
        m_settings.memory = memory;
        // m_reports is cleared because mergeReporting appends on every run.
        m_reports.clear();
        expectDone(mergeReporting(rows));
        EXPECT_EQ(readFile(QStringLiteral("all.txt")),
                  encoded(65001, QStringLiteral("丙丁\r\n甲乙\r\n乙丙\r\n"), true))
            << memory;
        EXPECT_EQ(m_reports,
                  (QStringList{QStringLiteral("1.txt GB18030"), QStringLiteral("2.txt UTF-16BE")}));
    }
}

// Detection reads the file's own bytes whatever the output's encoding: an
// English UTF-16LE file without a mark, whose zero bytes are its evidence.
TEST_P(MergeRunDetection, aFileIsToldByItsOwnBytesWhateverTheOutputsEncoding)
{
    const QString english = QStringLiteral("Chapter one\r\nThe boy came home.\r\n");
    m_settings.detectEncodings = true;
    const QList<FileRow> rows = {writeFile(QStringLiteral("1.txt"), encoded(1200, english))};
    for (const auto &[encoding, codePage] :
         {std::pair{Encoding::Utf8, 65001}, std::pair{Encoding::Ansi, 936}}) {
        m_settings.textEncoding = encoding;
        expectDone(merge(rows));
        EXPECT_EQ(readFile(QStringLiteral("all.txt")),
                  encoded(codePage, english, codePage == 65001))
            << codePage;
    }
}

// The run says how many bytes of each file were not text, whichever way it
// takes the text: written as read, gathered in a list, duplicates removed.
TEST_P(MergeRunDetection, bytesThatAreNotTextAreCountedPerFile)
{
    m_settings.textEncoding = Encoding::Utf8;
    const QList<FileRow> rows = {
        writeFile(QStringLiteral("cut.txt"), encoded(65001, kFirst).chopped(3)),
        writeFile(QStringLiteral("stray.txt"), "\xFF" + encoded(65001, kThird) + "\x80"),
        writeFile(QStringLiteral("sound.txt"), encoded(65001, kSecond)),
    };
    // Way 0 writes as read, way 1 keeps every line in kept, way 2 removes duplicates.
    for (const int way : {0, 1, 2}) {
        m_settings.withoutDuplicates = way == 2;
        QStringList counted;
        LineList kept;
        expectDone(merge(rows, way == 1 ? &kept : nullptr, [&counted](MergeRun &run) {
            run.setNotTextReport(
                [&counted](const QString &path, qsizetype bytes, const Codec &codec) {
                    counted.append(QStringLiteral("%1 %2 %3")
                                       .arg(QFileInfo(path).fileName())
                                       .arg(bytes)
                                       .arg(codec.displayName()));
                });
        }));
        EXPECT_EQ(counted, (QStringList{QStringLiteral("cut.txt 2 UTF-8"),
                                        QStringLiteral("stray.txt 2 UTF-8")}))
            << way;
    }
}

// A chapter in GBK split by size ends in half a character: the rest is
// read as GBK, and only that half is not text.
TEST_P(MergeRunDetection, aCodePageChapterCutInHalfLosesOnlyTheCutCharacter)
{
    m_settings.textEncoding = Encoding::Utf8;
    m_settings.detectEncodings = true;
    // 完 is the last character, two bytes in GBK. Chopping one byte leaves only its lead byte, so
    // exactly 1 byte is not text and the rest decodes cleanly.
    const QString chapter = QString(kFirst + kThird).repeated(60) + QStringLiteral("完");
    const QList<FileRow> rows = {
        writeFile(QStringLiteral("cut.txt"), encoded(936, chapter).chopped(1))};
    QStringList counted;
    expectDone(merge(rows, nullptr, [this, &counted](MergeRun &run) {
        run.setInputReport([this](const QString &path, const DetectedEncoding &found) {
            m_reports.append(QFileInfo(path).fileName() + u' ' + found.codec->displayName()
                             + (found.confident ? u"" : u" ?"));
        });
        run.setNotTextReport([&counted](const QString &, qsizetype bytes, const Codec &codec) {
            counted.append(QStringLiteral("%1 %2").arg(bytes).arg(codec.displayName()));
        });
    }));

    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              encoded(65001, chapter.chopped(1) + QStringLiteral("\uFFFD\r\n"), true));
    EXPECT_EQ(m_reports, QStringList{QStringLiteral("cut.txt GB18030")});
    EXPECT_EQ(counted, QStringList{QStringLiteral("1 GB18030")});
}

INSTANTIATE_TEST_SUITE_P(MergeRun, MergeRunDetection, ::testing::Bool(), [](const auto &info) {
    // Names the two instances so a failure shows which read path broke.
    return std::string(info.param ? "streamed" : "gathered");
});

} // namespace
