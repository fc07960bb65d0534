#include "merge/NameLine.h"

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
    return name;
}
