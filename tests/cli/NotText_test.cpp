#include "CliFolder.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct NotTextCase {
    const char *what;
    QByteArray bytes;
    // The line on standard error, or none for a file that is all text.
    QString line;
};

// A file with bytes that are not text in its encoding is merged with U+FFFD
// in their place and named, whichever way the run takes its text.
class NotText : public CliFolder {};

TEST_F(NotText, eachFileWithBytesThatAreNotTextIsNamedOnce)
{
    const QByteArray cut = QByteArray("第一章\r\n少年回来了") + QByteArray("\xE3\x80", 2);
    const QByteArray stray = QByteArray("第二章\r\n") + '\xFF' + QByteArray("“你知道吗？”");
    const QByteArray sound = QByteArray("第三章\r\n好。");
    const QStringList ways[] = {
        {QStringLiteral("-e"), QStringLiteral("utf-8")},
        {QStringLiteral("-e"), QStringLiteral("unicode"), QStringLiteral("--input-encoding"),
         QStringLiteral("utf-8")},
        {QStringLiteral("-e"), QStringLiteral("utf-8"), QStringLiteral("--remove-duplicates")},
        {QStringLiteral("-e"), QStringLiteral("utf-8"), QStringLiteral("--input-encoding"),
         QStringLiteral("AUTO")},
    };
    const NotTextCase cases[] = {
        {"a cut last character", cut, QStringLiteral(": 2 bytes are not valid UTF-8\n")},
        {"a stray byte", stray, QStringLiteral(": 1 bytes are not valid UTF-8\n")},
        {"well-formed", sound, QString()},
    };
    for (const QStringList &way : ways) {
        QStringList files;
        QString expected;
        for (const NotTextCase &c : cases) {
            files.append(writeFile(QString::fromUtf8(c.what) + QStringLiteral(".txt"), c.bytes));
            if (!c.line.isEmpty())
                expected += files.last() + c.line;
        }
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(TXTMERGE_CLI_PATH),
                      way + QStringList{QStringLiteral("-o"), path(QStringLiteral("all.txt"))}
                          + files);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(way.join(u' '));
        EXPECT_EQ(err, expected) << qPrintable(way.join(u' '));
        EXPECT_TRUE(readFile(QStringLiteral("all.txt")).contains("\xEF\xBF\xBD")
                    || readFile(QStringLiteral("all.txt")).contains("\xFD\xFF"))
            << qPrintable(way.join(u' '));
    }
}

} // namespace
