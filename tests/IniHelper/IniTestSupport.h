/*
 * Byte-level helpers shared by the INI tests: they write and read a file's exact bytes and build
 * UTF-16 text with a byte-order mark in either byte order.
 */
#pragma once

#include "support/Unprivileged.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

// Bytes of a test file, written and read back exactly.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open or short write stops the whole test program, since every later check would
    // read the wrong file.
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
    // The explicit length keeps embedded zero bytes, which the UTF-16 helpers produce for every
    // ASCII character.
    return QByteArray(text.data(), qsizetype(text.size()));
}

// UTF-16 bytes with their byte-order mark in front.
inline std::string utf16Le(std::u16string_view text)
{
    // Little-endian, low byte first after FF FE, so u"A" becomes FF FE 41 00; surrogate pairs pass
    // through as two units.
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
