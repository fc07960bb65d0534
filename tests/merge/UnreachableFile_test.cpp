// A listed file that the merge cannot reach is not a file that is not there:
// the run fails naming it, instead of leaving its lines out without a word.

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
#include <grp.h>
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

class UnreachableFileTest : public ::testing::TestWithParam<UnreachableCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings.folder = m_dir.path();
        m_settings.name = QStringLiteral("all");
        m_settings.extension = QStringLiteral(".txt");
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

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther));
    }

    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    QList<FileRow> rowsStartingWith(const QString &name) const
    {
        return {{m_dir.path() + u'/', name}, {m_dir.path() + u'/', QStringLiteral("b.txt")}};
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
            if (::geteuid() == 0) {
                constexpr gid_t nobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    return 77;
            }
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

    QStringList mergeHere(const QString &name, bool &succeeded) const
    {
        MergeRun run(m_settings);
        QStringList errors;
        run.setErrorHandler([&errors](const QString &text) { errors.append(text); });
        succeeded = run.run(rowsStartingWith(name)).outcome == RunOutcome::Done;
        return errors;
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

    QTemporaryDir m_dir;
    MergeSettings m_settings;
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
