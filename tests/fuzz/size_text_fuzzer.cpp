// The size text of the file list for any 64-bit size, against the rule
// computed in wider integers: the nearest hundredth of a KB, halves away
// from zero, two decimals, the locale's decimal symbol, no grouping.

#include "FuzzSupport.h"

#include "merge/files/FileList.h"

#include <QLocale>

#include <cstdint>
#include <cstring>

namespace {

__extension__ using Wide = unsigned __int128;

QString referenceSizeText(qint64 size, const QLocale &locale)
{
    const bool negative = size < 0;
    const Wide bytes = negative ? Wide(-(size + 1)) + 1 : Wide(size);
    // Twice the hundredths, plus one, halved: a half goes up.
    const Wide hundredths = (bytes * 200 / 1024 + 1) / 2;
    const auto whole = quint64(hundredths / 100);
    const auto fraction = int(hundredths % 100);
    QString text = negative && hundredths != 0 ? QStringLiteral("-") : QString();
    text += QString::number(whole) + locale.decimalPoint();
    text += QChar(u'0' + fraction / 10);
    text += QChar(u'0' + fraction % 10);
    return text + QStringLiteral(" KB");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Chinese, QLocale::China),
                                      QLocale(QLocale::English, QLocale::India)};
    const QLocale &locale = locales[data[0] % std::size(locales)];
    qint64 bytes = 0;
    std::memcpy(&bytes, data + 1, 8);
    // Small sizes are what files have; let the fuzzer reach them often.
    if (data[0] & 0x80)
        bytes %= 1 << 24;
    FUZZ_CHECK(SizeText(bytes, locale) == referenceSizeText(bytes, locale));
    return 0;
}
