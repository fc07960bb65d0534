#pragma once

#include "IniHelper/SettingKey.h"

#include <QString>
#include <QtGlobal>

// The window's options, each in the section "Main", in the order in which the
// window loads them.
namespace SettingsKeys {

// The account's home folder followed by "/": a folder every user has and may
// write to, where a Windows drive letter would mean nothing.
QString defaultOutputFolder();

constexpr SettingKey<QString> LastFolder{u"Main", u"LastFolder", defaultOutputFolder};
constexpr SettingKey<bool> KeepOnTop{u"Main", u"KeepOnTop", [] { return true; }};
constexpr SettingKey<bool> AddFileName{u"Main", u"AddFileName", [] { return true; }};
constexpr SettingKey<bool> AddBlankLine{u"Main", u"AddBlankLine", [] { return true; }};
constexpr SettingKey<bool> DeleteRepeat{u"Main", u"DeleteRepeat", [] { return true; }};
// The 0-based position of the encoding name; 0 is "ANSI".
constexpr SettingKey<qint32> Encoding{u"Main", u"Encoding", [] { return qint32(0); }};
// Each file read in the encoding its bytes show, the encoding box choosing
// only the output's.
constexpr SettingKey<bool> AutoDetect{u"Main", u"AutoDetect", [] { return false; }};

} // namespace SettingsKeys
