#pragma once

#include "support/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A folder of the test's own that the command line runs in, with the files it
// reads and writes.
class CliFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        writeAll(path(name), bytes);
        return path(name);
    }

    QByteArray readFile(const QString &name) const { return readAll(path(name)); }

    QStringList entries() const { return entriesOf(m_dir.path()); }

    QTemporaryDir m_dir;
};
