#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stop_token>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A stop asked for while a big file is being appended ends the append
// between two pieces; without a commit the old output stays, and no
// temporary file is left beside it.
TEST(StreamedOutputTest, stopEndsABigFilePartWayAndTheOldOutputStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    const Codec &codec = Codec::forEncoding(Encoding::Utf8);
    struct Case {
        const char *label;
        QByteArray bytes;
    };
    const QByteArray line = QByteArray(99, 'x') + '\n';
    for (const Case &c : {Case{"copied as it is", QByteArray(12 << 20, 'x') + "\r\n"},
                          Case{"line breaks made CR LF", line.repeated(120'000)}}) {
        SCOPED_TRACE(c.label);
        {
            StreamedOutput goingOn(QString(path + QStringLiteral(".whole")), codec);
            EXPECT_TRUE(goingOn.appendFile(c.bytes));
        }
        std::stop_source stop;
        stop.request_stop();
        StreamedOutput output(path, codec, stop.get_token());
        EXPECT_FALSE(output.appendFile(c.bytes));
    }
    EXPECT_EQ(readFile(path), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("all.txt")});
}
