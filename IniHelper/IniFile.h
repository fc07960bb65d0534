#pragma once

#include <QString>
#include <QtGlobal>

// One INI file, named by its path. Each call reads the file afresh and each
// write replaces it whole; nothing is remembered between calls.
//
// Lines end in CR LF, LF or CR. A section starts at a line whose first
// non-blank character is "["; its name runs to the first "]" and is trimmed.
// In a section, a line holding "=" is a key line: the key is the text before
// the first "=", trimmed of spaces and tabs, and the value is everything after
// it up to the line end, kept as it stands (blanks and quotes included).
// Names match regardless of letter case; the first matching section, and the
// first matching key in it, win.
//
// A file that begins with a UTF-16 byte-order mark is read and written in that
// form; any other file is UTF-8, with its mark kept when it has one. A new file
// is UTF-8 without a mark. Only the file's first bytes can be a mark: U+FEFF
// anywhere else, at the start of a value too, is a character like any other.
class IniFile {
public:
    // A value read back is cut to this many UTF-16 units.
    static constexpr qsizetype MaxValueLength = 2047;

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // A missing or unreadable file, section or key gives defaultValue.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    qint32 readInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Replaces the key's value in its line, or adds the key at the end of its
    // section, or adds the section at the end of the file; every other byte
    // stays. The file is replaced through a temporary file beside it, so it is
    // never left half written. False when the file cannot be read or written.
    bool writeString(const QString &section, const QString &key, const QString &value) const;
    bool writeInteger(const QString &section, const QString &key, qint32 value) const;
    bool writeBool(const QString &section, const QString &key, bool value) const;

private:
    QString m_path;
};
