// The number rule of the settings file, against the rule written out step
// by step; and every number written reads back.

#include "FuzzSupport.h"

#include "IniHelper/IniNumber.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Returns nullopt where the setting's default applies. The text is taken by value because a
// leading "0x" is rewritten in place.
std::optional<qint32> referenceNumber(QString text)
{
    // Only when more follows: "0x1F" becomes "$1F". A bare "0x" stays, reads as the "0x" prefix
    // below, and then fails with no digits left.
    if (text.size() > 2
        && (text.startsWith(QStringLiteral("0x")) || text.startsWith(QStringLiteral("0X"))))
        text.replace(0, 2, QStringLiteral("$"));
    qsizetype i = 0;
    // Only leading spaces are skipped; a trailing space is a non-digit and rejects the whole text.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // "$", "x" or "X" after the sign, or "0x"/"0X", switches to base 16, so " -$10" and "-0x10"
    // both give -16.
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == u'0'
               && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after spaces, sign and prefix is no number.
    if (i == text.size())
        return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        // Checking after each digit keeps the value within 32 bits, so the 64-bit accumulator
        // never wraps; nine hex digits such as "$100000000" fail here.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (base == 16)
        return qint32(quint32(negative ? 0u - quint32(value) : quint32(value)));
    // Decimal must fit qint32: "-2147483648" is accepted, "2147483648" is not.
    if (value > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return negative ? qint32(-qint64(value)) : qint32(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    qint32 defaultValue = 0;
    // The first four bytes, in host byte order, give the default and the number written back
    // below.
    std::memcpy(&defaultValue, data, 4);

    // The text twice: each byte as a character (digits, signs and letters
    // come up often), and the bytes as UTF-16 units.
    const QString latin1 =
        QString::fromLatin1(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    const QString units = unitsOf(QByteArrayView(data + 4, qsizetype(size - 4)));
    for (const QString &text : {latin1, units})
        FUZZ_CHECK(IniTextToInteger(text, defaultValue)
                   == referenceNumber(text).value_or(defaultValue));

    // What the settings file writes, and the hexadecimal forms, read back.
    const qint32 n = defaultValue;
    // 0x5A5A5A5A is nonzero, so other always differs from n and a fallback to the default cannot
    // pass as n.
    const qint32 other = n ^ 0x5A5A5A5A;
    FUZZ_CHECK(IniTextToInteger(QString::number(n), other) == n);
    // The unsigned value's hex form, so a negative n gives eight digits that come back through the
    // 32-bit wrap of the base-16 rule.
    const QString hex = QString::number(quint32(n), 16);
    for (const char *prefix : {"$", "0x", "0X", "x", "X", " $", "+0x"})
        FUZZ_CHECK(IniTextToInteger(QString(QLatin1String(prefix) + hex), other) == n);
    FUZZ_CHECK(IniTextToInteger(QString(QStringLiteral("$") + hex.toUpper()), other) == n);
    return 0;
}
