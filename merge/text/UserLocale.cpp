/*
 * Reads the user's locale from the environment and trims a locale name to its language and
 * territory.
 */
#include "merge/text/UserLocale.h"

#include <QtGlobal>

QByteArray userLocaleName(const char *category)
{
    for (const char *variable : {"LC_ALL", category, "LANG"}) {
        QByteArray value = qgetenv(variable);
        // A variable that is set but empty counts as unset.
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QByteArray localeBaseName(QByteArrayView name)
{
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0)
        name = name.first(dot);
    const qsizetype at = name.indexOf('@');
    if (at >= 0)
        name = name.first(at);
    return name.toByteArray();
}
