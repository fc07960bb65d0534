#include "IniHelper/IniNumber.h"

#include <optional>

namespace {

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Any number of hexadecimal digits whose value fits in 32 bits, so leading
// zeros beyond the eighth digit are harmless.
std::optional<quint32> hexadecimal(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigitValue(c.unicode());
        if (digit < 0 || value > 0x0FFFFFFFu)
            return std::nullopt;
        value = value << 4 | static_cast<quint32>(digit);
    }
    return value;
}

// Digits only; the magnitude may reach 2147483648 so that the negative end
// of the range can be represented.
std::optional<quint32> decimal(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 2147483648u)
            return std::nullopt;
    }
    return static_cast<quint32>(value);
}

} // namespace

qint32 IniTextToInteger(QStringView text, qint32 defaultValue)
{
    QStringView rest = text;
    // "0x1F" reads like "$1F"; the text "0x" alone is no number.
    bool hex = false;
    if (rest.size() > 2 && (rest.startsWith(u"0x") || rest.startsWith(u"0X"))) {
        hex = true;
        rest = rest.mid(2);
    }

    bool negative = false;
    if (!hex) {
        while (!rest.isEmpty() && rest.front() == u' ')
            rest = rest.mid(1);
        if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
            negative = rest.front() == u'-';
            rest = rest.mid(1);
        }
        if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
            hex = true;
            rest = rest.mid(1);
        } else if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
            hex = true;
            rest = rest.mid(2);
        }
    }

    if (hex) {
        const std::optional<quint32> pattern = hexadecimal(rest);
        if (!pattern)
            return defaultValue;
        // Two's complement: the sign applies to the 32-bit pattern.
        return static_cast<qint32>(negative ? 0u - *pattern : *pattern);
    }

    const std::optional<quint32> magnitude = decimal(rest);
    if (!magnitude || (!negative && *magnitude > 2147483647u))
        return defaultValue;
    return static_cast<qint32>(negative ? 0u - *magnitude : *magnitude);
}
