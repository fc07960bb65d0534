/*
 * Turns the message locale's base name into a BCP 47 tag, falling back to "und" when no usable
 * locale is set.
 */
#include "merge/book/BookMetadata.h"

#include "merge/text/UserLocale.h"

QString bookLanguage()
{
    const QByteArray base = localeBaseName(userLocaleName("LC_MESSAGES"));
    if (base.isEmpty() || base == "C" || base == "POSIX")
        return QStringLiteral("und");
    QString tag = QString::fromLatin1(base);
    tag.replace(u'_', u'-');
    return tag;
}
