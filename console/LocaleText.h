#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// The bytes of text in the character set of the user's locale (LC_ALL, else
// LC_CTYPE, else LANG), as a terminal set up for that locale shows them: GBK
// under zh_CN.GBK, UTF-8 under zh_CN.UTF-8. A character the set lacks becomes
// "?". The C and POSIX locales, whose set is ASCII only because nothing was
// chosen, get UTF-8: the Chinese words stay readable on the terminals of
// today and a script matching them keeps working. Read from the environment
// at the first call, never from the process's own locale, which Qt switches
// to UTF-8.
QByteArray inLocaleEncoding(const QString &text);

// Writes text, in the locale's character set, to stream and flushes it.
void printText(std::FILE *stream, const QString &text);
