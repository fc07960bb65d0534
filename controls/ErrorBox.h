#pragma once

#include <QString>

// A modal error box titled "错误" with the error icon and one OK button,
// owned by the application's active window.
void ShowErrorBox(const QString &text);
