#pragma once

// What the merge run's test files share: a temporary folder to merge in,
// settings, and a merge that collects the errors it reports, here or in a
// child process.
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "merge/text/LineList.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stop_token>

inline void PrintTo(RunOutcome outcome, std::ostream *os)
{
    constexpr const char *names[] = {"Done", "Failed", "Stopped"};
    *os << names[int(outcome)];
}

class MergeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings.folder = m_dir.path();
        m_settings.name = QStringLiteral("all");
        m_settings.extension = QStringLiteral(".txt");
        m_settings.textEncoding = Encoding::Ansi;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes a file into the temporary folder; returns its row.
    FileRow writeFile(const QString &name, const QByteArray &bytes) const
    {
        writeAll(path(name), bytes);
        return row(name);
    }

    FileRow row(const QString &name) const { return {m_dir.path() + u'/', name}; }

    QByteArray readFile(const QString &name) const { return readAll(path(name)); }

    QStringList folderEntries() const { return entriesOf(m_dir.path()); }

    // Runs the merge; failures land in m_errors. With kept, the run keeps
    // every line there, as duplicate removal needs; prepare wires what else
    // a case listens to.
    MergeResult merge(const QList<FileRow> &rows, LineList *kept = nullptr,
                      const std::function<void(MergeRun &)> &prepare = {})
    {
        MergeRun run(m_settings);
        run.setErrorHandler([this](const QString &text) { m_errors.append(text); });
        run.setControl({m_pump, m_stop.get_token()});
        if (prepare)
            prepare(run);
        return kept ? run.run(rows, *kept) : run.run(rows);
    }

    struct ChildRun {
        bool exited = false;
        bool succeeded = false;
        QByteArray error;
    };

    // Runs the merge in a child process, after prepare() has set the limits
    // or the user the run must live with; returns what the run reported.
    ChildRun mergeInChild(const QList<FileRow> &rows, const std::function<void()> &prepare)
    {
        ChildRun result;
        const int code = inChild(
            [&](QByteArray &report) {
                prepare();
                QString error;
                MergeRun run(m_settings);
                run.setErrorHandler([&error](const QString &text) { error = text; });
                const bool succeeded = run.run(rows).outcome == RunOutcome::Done;
                report = error.toUtf8();
                return succeeded ? 0 : 1;
            },
            result.error);
        result.exited = code >= 0 && code < 128;
        result.succeeded = code == 0;
        return result;
    }

    // Removes even names that are not UTF-8 when it goes.
    RawTemporaryDir m_dir;
    MergeSettings m_settings;
    std::function<void()> m_pump;
    std::stop_source m_stop;
    QStringList m_errors;
};

inline bool done(const MergeResult &result)
{
    return result.outcome == RunOutcome::Done;
}

inline void expectDone(const MergeResult &result)
{
    EXPECT_EQ(result.outcome, RunOutcome::Done) << result.errorText.toStdString();
    EXPECT_TRUE(result.errorText.isEmpty());
}
