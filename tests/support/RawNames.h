#pragma once

// Files whose names are bytes that are not UTF-8. Qt cannot name them, so a
// QTemporaryDir holding one is left behind; these go through the system's
// calls on the raw bytes instead.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

// A temporary folder removed whole when it goes, whatever names it holds.
class RawTemporaryDir : public QTemporaryDir {
public:
    ~RawTemporaryDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(bytes().toStdString()), ignored);
    }

    QByteArray bytes() const { return QFile::encodeName(path()); }
    // The folder's path, "/" and name, as the system sees it.
    QByteArray bytesOf(const QByteArray &name) const { return bytes() + '/' + name; }
};

// Creates the file at rawPath, failing the test when it cannot.
inline void writeRawFile(const QByteArray &rawPath, const QByteArray &content)
{
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << rawPath.constData();
    EXPECT_EQ(::write(fd, content.constData(), std::size_t(content.size())), content.size());
    ::close(fd);
}

// All bytes of the file at rawPath, or "<missing>".
inline QByteArray readRawFile(const QByteArray &rawPath)
{
    const int fd = ::open(rawPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArrayLiteral("<missing>");
    QByteArray content;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// The names in the folder at rawFolder, sorted, as bytes.
inline QList<QByteArray> rawEntries(const QByteArray &rawFolder)
{
    QList<QByteArray> names;
    std::error_code error;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(rawFolder.toStdString()), error))
        names.append(QByteArray::fromStdString(entry.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
}
