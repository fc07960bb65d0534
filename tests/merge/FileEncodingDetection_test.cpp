#include "merge/disk/FileEncodingDetection.h"

#include "bench/DetectionCorpus.h"
#include "merge/disk/FileReading.h"
#include "merge/disk/InputFile.h"
#include "merge/text/Codec.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace DetectionCorpus;

struct FileCase {
    std::string name;
    QByteArray bytes;
    int localeCodePage;
};

QByteArray utf8(QStringView text)
{
    return Codec::forEncoding(Encoding::Utf8).encode(text);
}

// Files whose answer hangs on bytes far from the sample: a NUL, a stray
// byte, a three-byte character or a cut character at the end, the first
// byte beyond ASCII after a long ASCII start; and the corpus's own files.
std::vector<FileCase> fileCases()
{
    std::mt19937 random(7);
    const QByteArray ascii = QByteArray("plain ASCII text, line after line\r\n").repeated(300);
    const QByteArray greek = utf8(u"αβγ δεζ\r\n").repeated(2000); // two-byte characters only
    const Kind &big5 = kinds()[8];
    std::vector<FileCase> cases = {
        {"empty", QByteArray(), 936},
        {"ascii", ascii, 936},
        {"asciiThenNul", ascii + '\0', 936},
        {"asciiThenBig5", ascii + sample(big5, 3000, random), 936},
        {"asciiThenBig5InTaiwan", ascii + sample(big5, 3000, random), 950},
        {"utf8CutAtTheEnd", greek + utf8(u"中文").chopped(1), 936},
        {"utf8WithAStrayByteFarIn", greek + "\xFF" + greek, 936},
        {"utf8WithManyStrayBytesFarIn", greek + QByteArray("\xFF ").repeated(20), 936},
        {"utf8WithANulFarIn", greek + '\0' + greek, 936},
        {"twoByteUtf8ThenChinese", greek + utf8(u"中文"), 936},
        {"twoByteUtf8InGreece", greek, 1253},
        {"gbkAfterUtf8", greek + Codec::forCodePage(936).encode(u"中文"), 936},
    };
    for (const Kind &kind : kinds()) {
        for (const qsizetype size : {200, 20000})
            cases.push_back({std::string(kind.name) + " " + std::to_string(size),
                             sample(kind, size, random), kind.homeCodePage});
    }
    return cases;
}

// Read in pieces of every size, cut anywhere, a file tells the encoding that
// all of its bytes in memory tell.
TEST(FileEncodingDetection, piecesOfTheFileTellWhatTheWholeFileTells)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    for (const FileCase &c : fileCases()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const InputFile input(path);
        for (const int output : {65001, 936, 1200}) {
            const Codec &outputCodec = Codec::forCodePage(output);
            const DetectedEncoding whole = detectEncoding(c.bytes, outputCodec, c.localeCodePage);
            for (const qsizetype piece : {64, 65, 66, 67, 1000, 4096, 1 << 20}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " into " << output << " in pieces of " << piece);
                const DetectedEncoding found =
                    detectFileEncoding(input, outputCodec, c.localeCodePage, std::nullopt, piece);
                EXPECT_EQ(found.codec, whole.codec);
                EXPECT_EQ(found.confident, whole.confident);
            }
        }
    }
}

} // namespace
