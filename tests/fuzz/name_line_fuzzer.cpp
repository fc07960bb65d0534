// The name line of a file against its rule: the name after the last "/",
// without its first ".txt" and then its first ".rtf", in any letter case; one
// line, each CR and LF a space, each unpaired surrogate U+FFFD.

#include "FuzzSupport.h"

#include "merge/run/NameLine.h"

#include <cstdint>

namespace {

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

void removeFirstAnyCase(QString &name, QStringView what)
{
    for (qsizetype i = 0; i + what.size() <= name.size(); ++i) {
        qsizetype k = 0;
        while (k < what.size() && lowerAscii(name[i + k].unicode()) == what[k].unicode())
            ++k;
        if (k == what.size()) {
            name.remove(i, what.size());
            return;
        }
    }
}

QString referenceNameLine(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    removeFirstAnyCase(name, u".txt");
    removeFirstAnyCase(name, u".rtf");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c == u'\r' || c == u'\n')
            name[i] = u' ';
        else if (QChar::isHighSurrogate(c) && i + 1 < name.size()
                 && QChar::isLowSurrogate(name[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            name[i] = QChar(0xFFFD);
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    for (const QString &path : {unitsOf(bytes), QString::fromUtf8(bytes)})
        FUZZ_CHECK(NameLine(path) == referenceNameLine(path));
    return 0;
}
