#pragma once

#include <QString>
#include <QStringList>

// A failed run's error text as the command line prints it: its lines broken
// at LF rather than the window's CR, and each of paths that it names whole
// shown as messageName shows it, so that a name of thousands of characters
// does not bury the reason. paths: every path the run was given, the output
// and the spill folder among them.
QString errorTextForTerminal(QString errorText, QStringList paths);
