#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Bytes of a test file, written and read back exactly.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// UTF-16 bytes with their byte-order mark in front.
inline std::string utf16Le(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

inline std::string utf16Be(std::u16string_view text)
{
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

enum class Unprivileged { Passed, Failed, Unavailable };

// Runs check where permission bits hold: as root, in a child process that
// has become the user "nobody"; otherwise here, as we are.
inline Unprivileged asUnprivileged(const std::function<bool()> &check)
{
    if (geteuid() != 0)
        return check() ? Unprivileged::Passed : Unprivileged::Failed;
    const pid_t child = fork();
    if (child < 0)
        return Unprivileged::Unavailable;
    if (child == 0) {
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(77);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Unprivileged::Failed;
    if (WEXITSTATUS(status) == 77)
        return Unprivileged::Unavailable;
    return WEXITSTATUS(status) == 0 ? Unprivileged::Passed : Unprivileged::Failed;
}
