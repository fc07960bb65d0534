#pragma once

#include "merge/text/Codec.h"

#include <QByteArray>
#include <QString>

// text as a file in the code page's encoding holds it, with the encoding's
// mark in front when mark is set.
inline QByteArray encoded(int codePage, const QString &text, bool mark = false)
{
    const Codec &codec = Codec::forCodePage(codePage);
    return (mark ? codec.bom().toByteArray() : QByteArray()) + codec.encode(text);
}
