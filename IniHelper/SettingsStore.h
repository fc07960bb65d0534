#pragma once

#include "IniHelper/SettingKey.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The program's settings file as the window sees it: each call finds the
// file, opens it, reads or writes once and closes it again; nothing is
// cached. No call ever reports a failure to the user: a read that fails
// gives the fixed value named below, whatever the default, and a write that
// fails gives false. Writes make the missing folders of the file's path.
class SettingsStore {
public:
    // The file at path, for every call.
    explicit SettingsStore(const QString &path);
    // The file that findPath names at the moment of each call, so that a file
    // or a folder that appears or closes between two calls is seen at the
    // next one. An empty path, or a findPath that throws, fails the call.
    explicit SettingsStore(std::function<QString()> findPath);

    // The stored text, or defaultValue; an empty text after a failure.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // The stored number, or defaultValue; -1 after a failure.
    qint32 readInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    // True for a stored number other than 0, false for 0, else defaultValue;
    // false after a failure.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // True once the value is stored.
    bool writeString(const QString &section, const QString &key, const QString &value) const;
    // Stored as decimal text, "-" in front of a negative number.
    bool writeInteger(const QString &section, const QString &key, qint32 value) const;
    // Stored as "1" or "0".
    bool writeBool(const QString &section, const QString &key, bool value) const;

    // The declared key, read with its own default or written, by the rules
    // of its type above.
    QString read(const SettingKey<QString> &key) const;
    qint32 read(const SettingKey<qint32> &key) const;
    bool read(const SettingKey<bool> &key) const;
    bool write(const SettingKey<QString> &key, const QString &value) const;
    bool write(const SettingKey<qint32> &key, qint32 value) const;
    bool write(const SettingKey<bool> &key, bool value) const;

    // The file the next call would use; empty when none can be found.
    QString path() const;

private:
    std::function<QString()> m_findPath;
};
