// --sort name: the files, arguments and listed ones alike, in the order a
// reader gives chapters.

#include "CliFolder.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the command-line program in the test folder and keeps its standard error in m_err, so a
// failing assertion can print it.
class SortByNameTest : public CliFolder {
protected:
    // Only the exit code is returned. Each call overwrites m_err with that run's standard error.
    int runCli(const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(TXTMERGE_CLI_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        m_err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    QString m_err;
};

TEST_F(SortByNameTest, mergesArgumentsAndListedFilesByChapterNumber)
{
    writeFile(QStringLiteral("第10章.txt"), "ten\n");
    writeFile(QStringLiteral("第二章.txt"), "two\n");
    writeFile(QStringLiteral("第1章.txt"), "one\n");
    writeFile(QStringLiteral("第十一章.txt"), "eleven\n");
    writeFile(QStringLiteral("序章.txt"), "prologue\n");
    writeFile(QStringLiteral("后记.txt"), "afterword\n");
    // The list names three of the files, one per line. --files-from brings them in so they are
    // sorted together with the files given as arguments.
    writeFile(QStringLiteral("list"), "后记.txt\n第十一章.txt\n序章.txt\n");
    ASSERT_EQ(runCli({QStringLiteral("--sort"), QStringLiteral("name"), QStringLiteral("-o"),
                      QStringLiteral("all.txt"), QStringLiteral("第10章.txt"),
                      QStringLiteral("第二章.txt"), QStringLiteral("--files-from=list"),
                      QStringLiteral("第1章.txt")}),
              0)
        << m_err.toStdString();
    // The prologue (序章) comes first and the afterword (后记) last. The chapters between go by their
    // number, whether written in digits or in Chinese numerals: 1, 二, 10, 十一. Each LF line end
    // comes out as CRLF.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              QByteArray("prologue\r\none\r\ntwo\r\nten\r\neleven\r\nafterword\r\n"));
}

TEST_F(SortByNameTest, withoutItTheGivenOrderStays)
{
    writeFile(QStringLiteral("10.txt"), "ten\n");
    writeFile(QStringLiteral("9.txt"), "nine\n");
    ASSERT_EQ(runCli({QStringLiteral("-o"), QStringLiteral("all.txt"), QStringLiteral("10.txt"),
                      QStringLiteral("9.txt")}),
              0);
    // Without --sort the given order stays, 10 before 9. With --sort=name, 9 comes before 10, so
    // the numbers are compared by value and not character by character.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("ten\r\nnine\r\n"));
    ASSERT_EQ(
        runCli({QStringLiteral("--sort=name"), QStringLiteral("-o"), QStringLiteral("all.txt"),
                QStringLiteral("10.txt"), QStringLiteral("9.txt")}),
        0);
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("nine\r\nten\r\n"));
}

TEST_F(SortByNameTest, otherOrdersAreUsageErrors)
{
    const QStringList merge{QStringLiteral("-o"), QStringLiteral("x"), QStringLiteral("a"),
                            QStringLiteral("b")};
    // Each case pairs a bad command line with a phrase that its error message must contain.
    const struct {
        QStringList arguments;
        const char *named;
    } cases[] = {
        {QStringList{QStringLiteral("--sort"), QStringLiteral("size")} + merge,
         "unknown order 'size'"},
        {QStringList{QStringLiteral("--sort=Name")} + merge, "unknown order 'Name'"},
        {merge + QStringList{QStringLiteral("--sort")}, "option '--sort' needs an order"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(runCli(c.arguments), 2);
        EXPECT_TRUE(m_err.contains(QString::fromUtf8(c.named))) << m_err.toStdString();
        // Files a and b were never written and nothing is created, so the folder must stay empty
        // after every refusal.
        EXPECT_EQ(entries(), QStringList());
    }
}

TEST_F(SortByNameTest, helpTellsOfItInBothLanguages)
{
    QProcess process;
    process.start(QStringLiteral(TXTMERGE_CLI_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // "--sort name" must appear exactly twice, once in each language's part of the help.
    EXPECT_EQ(help.count(QStringLiteral("--sort name")), 2);
    EXPECT_TRUE(help.contains(QStringLiteral("第二章 before 第十章")));
    EXPECT_TRUE(help.contains(QStringLiteral("按文件名排序")));
}

} // namespace
