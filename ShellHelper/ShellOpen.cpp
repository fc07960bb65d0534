#include "ShellHelper/ShellOpen.h"

#include "merge/base/FilePath.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString &target)
{
    // A path is handed over as a file URL so that no part of it can be read
    // as a scheme or an option, with the exact bytes of its name; only real
    // web addresses go as they are.
    const QUrl asUrl(target, QUrl::StrictMode);
    const bool isWebAddress =
        asUrl.isValid() && (asUrl.scheme() == u"http" || asUrl.scheme() == u"https");
    QDesktopServices::openUrl(isWebAddress ? asUrl : fileUrl(target));
}
