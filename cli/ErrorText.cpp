#include "cli/ErrorText.h"

#include "merge/base/FilePath.h"

#include <algorithm>

QString errorTextForTerminal(QString errorText, QStringList paths)
{
    errorText.replace(u'\r', u'\n');
    // The longest first: a folder is also the start of the paths in it.
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &path : std::as_const(paths)) {
        const QString shown = messageName(path);
        if (shown.size() < path.size())
            errorText.replace(displayName(path), shown);
    }
    return errorText;
}
