#pragma once

#include <QString>
#include <QStringView>

// The line put before a file's content when the add-name option is on: the
// file name part of the path, without its first ".txt" and then its first
// ".rtf" (any letter case, wherever they stand). It is always one line: each
// CR and LF of the name becomes a space, and bytes of the name that are not
// UTF-8 show as U+FFFD (displayName).
QString NameLine(QStringView path);
