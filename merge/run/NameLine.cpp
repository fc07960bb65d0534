#include "merge/run/NameLine.h"

#include "merge/base/FilePath.h"

#include <QDir>

namespace {

void removeFirst(QString &name, QStringView what)
{
    const qsizetype at = name.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.remove(at, what.size());
}

} // namespace

QString NameLine(QStringView path)
{
    // A "\" is an ordinary character in a file name here; only the platform's
    // separator ends the folder part.
    const qsizetype slash = path.lastIndexOf(QDir::separator());
    QString name = path.mid(slash + 1).toString();
    removeFirst(name, u".txt");
    removeFirst(name, u".rtf");
    // A break inside would end the line early and break the rule that every
    // output line ends in CR LF.
    name.replace(u'\r', u' ');
    name.replace(u'\n', u' ');
    return displayName(name);
}
