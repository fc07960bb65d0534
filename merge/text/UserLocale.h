#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The locale the user set for one category, as the C library reads it: LC_ALL,
// else the category's own variable (LC_CTYPE, LC_COLLATE...), else LANG.
// Empty when none is set. Read anew on every call, never cached.
QByteArray userLocaleName(const char *category);

// language[_territory] of a locale name language[_territory][.charset][@modifier]:
// "zh_CN.UTF-8@pinyin" gives "zh_CN". The charset and modifier say nothing
// about which code page or order the user's language has.
QByteArray localeBaseName(QByteArrayView name);
