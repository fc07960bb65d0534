#include "CliFolder.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QProcessEnvironment>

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

// A file read in a code page is named for the bytes that code page has no
// character for, whether it is read in the output's encoding, in another,
// or with duplicate removal.
TEST_F(NotText, filesReadInACodePageAreNamedForTheBytesItCannotRead)
{
    // 第一章 in GBK, then a lead byte that the end of the file cuts.
    const QByteArray cut = QByteArray("\xB5\xDA\xD2\xBB\xD5\xC2\r\nok\xD6");
    // 第二章, then a lead byte before a space, which it cannot lead.
    const QByteArray stray = QByteArray("\xB5\xDA\xB6\xFE\xD5\xC2\r\n\xD6 \xB5\xDA");
    const QByteArray sound = QByteArray("\xB5\xDA\xC8\xFD\xD5\xC2\r\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    const QString ansi = QStringLiteral("ANSI");
    const QStringList ways[] = {
        {QStringLiteral("-e"), ansi},
        {QStringLiteral("-e"), QStringLiteral("utf-8"), QStringLiteral("--input-encoding"), ansi},
        {QStringLiteral("-e"), ansi, QStringLiteral("--remove-duplicates")},
        {QStringLiteral("-e"), QStringLiteral("utf-8"), QStringLiteral("--input-encoding"), ansi,
         QStringLiteral("--remove-duplicates"), QStringLiteral("--memory"), QStringLiteral("1M")},
    };
    const QStringList files{writeFile(QStringLiteral("cut.txt"), cut),
                            writeFile(QStringLiteral("stray.txt"), stray),
                            writeFile(QStringLiteral("sound.txt"), sound)};
    const QString expected = files[0] + QStringLiteral(": 1 bytes are not valid GBK\n") + files[1]
                             + QStringLiteral(": 1 bytes are not valid GBK\n");
    for (const QStringList &way : ways) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(TXTMERGE_CLI_PATH),
                      way + QStringList{QStringLiteral("-o"), path(QStringLiteral("all.txt"))}
                          + files);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(way.join(u' '));
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), expected)
            << qPrintable(way.join(u' '));
    }
}

} // namespace
