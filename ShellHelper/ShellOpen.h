#pragma once

#include <QString>

// Opens a file path or a web address with the desktop's default handler.
// The outcome is not reported: a failure is silent.
void ShellOpen(const QString &target);
