/*
 * Turns a shown encoding name back into its Encoding by the name's position in one fixed list.
 */
#include "merge/text/Encoding.h"

const QStringList &encodingNames()
{
    static const QStringList names = {
        QStringLiteral("ANSI"),  QStringLiteral("Unicode"), QStringLiteral("Unicode big endian"),
        QStringLiteral("ASCII"), QStringLiteral("UTF-8"),   QStringLiteral("UTF-7"),
    };
    return names;
}

Encoding SelectedEncoding(const QString &text)
{
    const qsizetype position = encodingNames().indexOf(text);
    // The cast needs the list in the enum's order: "UTF-8", at position 4, gives Encoding::Utf8.
    return position < 0 ? Encoding::Ansi : static_cast<Encoding>(position);
}
