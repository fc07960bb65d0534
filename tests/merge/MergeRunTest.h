#pragma once

// What the merge run's test files share: a temporary folder to merge in,
// settings, and a merge that collects the errors it reports.
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stop_token>
#include <sys/wait.h>
#include <unistd.h>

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
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return row(name);
    }

    FileRow row(const QString &name) const { return {m_dir.path() + u'/', name}; }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList folderEntries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    // Runs the merge; failures land in m_errors.
    MergeResult merge(const QList<FileRow> &rows)
    {
        MergeRun run(m_settings);
        run.setErrorHandler([this](const QString &text) { m_errors.append(text); });
        run.setControl({m_pump, m_stop.get_token()});
        return run.run(rows);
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
        int channel[2];
        if (::pipe(channel) != 0)
            return result;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            prepare();
            QString error;
            MergeRun run(m_settings);
            run.setErrorHandler([&error](const QString &text) { error = text; });
            const bool succeeded = run.run(rows).outcome == RunOutcome::Done;
            const QByteArray report = error.toUtf8();
            [[maybe_unused]] const auto written =
                ::write(channel[1], report.constData(), size_t(report.size()));
            ::_exit(succeeded ? 0 : 1);
        }
        ::close(channel[1]);
        char buffer[4096];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            result.error.append(buffer, n);
        ::close(channel[0]);
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            result.exited = true;
            result.succeeded = WEXITSTATUS(status) == 0;
        }
        return result;
    }

    QTemporaryDir m_dir;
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
