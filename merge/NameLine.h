#pragma once

#include <QString>
#include <QStringView>

// The line put before a file's content when the add-name option is on: the
// file name part of the path, without its first ".txt" and then its first
// ".rtf" (any letter case, wherever they stand).
QString NameLine(QStringView path);
