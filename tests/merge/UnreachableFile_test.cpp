// A listed file that the merge cannot reach is not a file that is not there:
// the run fails naming it, instead of leaving its lines out without a word.

#include "MergeRunTest.h"

#include "merge/base/Exceptions.h"
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct UnreachableCase {
    const char *name;
    bool streamed; // output written as the files are read, or lines kept in a list
};

void PrintTo(const UnreachableCase &c, std::ostream *os)
{
    *os << c.name;
}

// The run's fixture with the name line on, written both ways, in a folder
// open to the user a child may become.
class UnreachableFileTest : public MergeRunTest,
                            public ::testing::WithParamInterface<UnreachableCase> {
protected:
    void SetUp() override
    {
        MergeRunTest::SetUp();
        m_settings.withFileName = true;
        m_settings.constantDuringRun = GetParam().streamed;
        // Open to the user a child may become; only what a case closes is closed.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
        write(QStringLiteral("all.txt"), "old\r\n");
        write(QStringLiteral("b.txt"), "b\r\n");
    }

    void TearDown() override
    {
        // Opened again, so that the folder can be removed.
        ::chmod(QFile::encodeName(path(QStringLiteral("closed"))).constData(), 0700);
    }

    // A file that the user a child may become can read and write too.
    void write(const QString &name, const QByteArray &bytes) const
    {
        writeFile(name, bytes);
        ASSERT_TRUE(QFile::setPermissions(path(name),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther));
    }

    QStringList entries() const { return folderEntries(); }

    QList<FileRow> rowsStartingWith(const QString &name) const
    {
        return {row(name), row(QStringLiteral("b.txt"))};
    }

    // Merges name and then b.txt in a child that, when this process is root,
    // becomes a user that permissions bind. The child exits 0 when the run
    // failed with exactly expected, 1 otherwise (telling why on stderr), 77
    // when it could not give up root, 78 when the temporary folder lies
    // where that user cannot go.
    int mergeInChild(const QString &name, const QString &expected)
    {
        const QList<FileRow> rows = rowsStartingWith(name);
        return inChild([&]() {
            if (!becomeNobody())
                return 77;
            if (::access(QFile::encodeName(m_dir.path()).constData(), W_OK | X_OK) != 0)
                return 78;
            QString error;
            MergeRun run(m_settings);
            run.setErrorHandler([&error](const QString &text) { error = text; });
            if (run.run(rows).outcome == RunOutcome::Done || error != expected) {
                std::fprintf(stderr, "the run reported: %s\n", qPrintable(error));
                return 1;
            }
            return 0;
        });
    }

    QStringList mergeHere(const QString &name, bool &succeeded)
    {
        succeeded = done(merge(rowsStartingWith(name)));
        return m_errors;
    }

    QString openFailure(const QString &name, int errorNumber) const
    {
        return QStringLiteral("ClassName: EFOpenError\rMessage: Cannot open file \"") + path(name)
               + QStringLiteral("\". ") + systemErrorText(errorNumber);
    }

    void expectOldOutputAlone(const QStringList &before) const
    {
        QFile output(path(QStringLiteral("all.txt")));
        ASSERT_TRUE(output.open(QIODevice::ReadOnly));
        EXPECT_EQ(output.readAll(), QByteArray("old\r\n"));
        EXPECT_EQ(entries(), before);
    }
};

TEST_P(UnreachableFileTest, fileInAFolderWithoutSearchPermissionFailsTheRun)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("closed")));
    write(QStringLiteral("closed/a.txt"), "a\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("closed"))).constData(), 0666), 0);
    const QStringList before = entries();
    const int code = mergeInChild(QStringLiteral("closed/a.txt"),
                                  openFailure(QStringLiteral("closed/a.txt"), EACCES));
    if (code == 77)
        GTEST_SKIP() << "running as root, and root could not be given up";
    if (code == 78)
        GTEST_SKIP() << "the temporary folder is closed to the user the run becomes";
    EXPECT_EQ(code, 0);
    expectOldOutputAlone(before);
}

TEST_P(UnreachableFileTest, loopOfLinksFailsTheRun)
{
    ASSERT_TRUE(QFile::link(path(QStringLiteral("loop.txt")), path(QStringLiteral("loop.txt"))));
    const QStringList before = entries();
    bool succeeded = true;
    EXPECT_EQ(mergeHere(QStringLiteral("loop.txt"), succeeded),
              QStringList{openFailure(QStringLiteral("loop.txt"), ELOOP)});
    EXPECT_FALSE(succeeded);
    expectOldOutputAlone(before);
}

// A path through a file (ENOTDIR) is as absent to the user as a missing one.
TEST_P(UnreachableFileTest, pathThroughAFileIsPassedOverLikeAMissingFile)
{
    bool succeeded = false;
    EXPECT_EQ(mergeHere(QStringLiteral("b.txt/a.txt"), succeeded), QStringList());
    EXPECT_TRUE(succeeded);
    QFile output(path(QStringLiteral("all.txt")));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.readAll(), QByteArray("b\r\nb\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreachableFileTest,
                         ::testing::Values(UnreachableCase{"LinesInAList", false},
                                           UnreachableCase{"Streamed", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
