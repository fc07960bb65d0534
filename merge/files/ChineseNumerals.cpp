#include "merge/files/ChineseNumerals.h"

#include <QString>
#include <QtGlobal>

namespace {

constexpr quint64 Ceiling = 1'000'000'000'000'000'000ULL;

// 0..9 for a digit, plain or financial (壹 贰 叁...), -1 for anything else.
int digitOf(QChar c)
{
    switch (c.unicode()) {
    case u'〇':
    case u'零':
        return 0;
    case u'一':
    case u'壹':
        return 1;
    case u'二':
    case u'两':
    case u'兩':
    case u'贰':
    case u'貳':
        return 2;
    case u'三':
    case u'叁':
    case u'參':
        return 3;
    case u'四':
    case u'肆':
        return 4;
    case u'五':
    case u'伍':
        return 5;
    case u'六':
    case u'陆':
    case u'陸':
        return 6;
    case u'七':
    case u'柒':
        return 7;
    case u'八':
    case u'捌':
        return 8;
    case u'九':
    case u'玖':
        return 9;
    default:
        return -1;
    }
}

// 10, 100, 1000 for 十 百 千; 10^4 and 10^8 for 万 and 亿; 0 otherwise.
// The financial forms (拾 佰 仟) count as the plain ones.
quint64 unitOf(QChar c)
{
    switch (c.unicode()) {
    case u'十':
    case u'拾':
        return 10;
    case u'百':
    case u'佰':
        return 100;
    case u'千':
    case u'仟':
        return 1000;
    case u'万':
    case u'萬':
        return 10'000;
    case u'亿':
    case u'億':
        return 100'000'000;
    default:
        return 0;
    }
}

// 廿 卅 卌 are the tens 二十 三十 四十 in one character; 0 for any other.
int tensOf(QChar c)
{
    switch (c.unicode()) {
    case u'廿':
        return 2;
    case u'卅':
        return 3;
    case u'卌':
        return 4;
    default:
        return 0;
    }
}

// The run with each of 廿 卅 卌 written out as its digit and 十, so that
// "廿一" is read as "二十一".
QString withTensWrittenOut(QStringView run)
{
    QString result;
    result.reserve(run.size() * 2);
    for (const QChar c : run) {
        if (const int tens = tensOf(c)) {
            result.append(QChar(u"〇一二三四"[tens]));
            result.append(u'十');
        } else {
            result.append(c);
        }
    }
    return result;
}

quint64 capped(quint64 value)
{
    return value < Ceiling ? value : Ceiling;
}

quint64 times(quint64 a, quint64 b)
{
    return a != 0 && b > Ceiling / a ? Ceiling : capped(a * b);
}

// Reads 一百零五 the way it is said: 十 百 千 multiply the digit before them
// (none: one) within a group, 万 and 亿 multiply the groups before them.
quint64 valueWithUnits(QStringView run)
{
    quint64 aboveWan = 0; // the groups already closed by 亿
    quint64 wanGroup = 0; // the groups closed by 万 since
    quint64 group = 0;    // below 万
    int digit = -1;       // the digit not yet multiplied by a unit
    quint64 lastUnit = 0;
    bool digitFollowsUnit = false; // 一百五: the 五 is fifty
    bool previousWasUnit = false;
    for (const QChar c : run) {
        const int d = digitOf(c);
        if (d >= 0) {
            digitFollowsUnit = previousWasUnit && d != 0;
            digit = d == 0 ? -1 : d;
            previousWasUnit = false;
            continue;
        }
        const quint64 unit = unitOf(c);
        const quint64 multiplier = digit < 0 ? 1 : quint64(digit);
        if (unit < 10'000) {
            group = capped(group + times(multiplier, unit));
        } else if (unit == 10'000) {
            const quint64 below = capped(group + (digit < 0 ? 0 : quint64(digit)));
            wanGroup = capped(wanGroup + times(below == 0 ? 1 : below, unit));
            group = 0;
        } else {
            const quint64 below =
                capped(wanGroup + group + (digit < 0 ? 0 : quint64(digit)) + aboveWan);
            aboveWan = times(below == 0 ? 1 : below, unit);
            wanGroup = 0;
            group = 0;
        }
        digit = -1;
        lastUnit = unit;
        previousWasUnit = true;
        digitFollowsUnit = false;
    }
    quint64 tail = digit < 0 ? 0 : quint64(digit);
    if (digitFollowsUnit && lastUnit >= 100)
        tail = times(tail, lastUnit / 10);
    return capped(aboveWan + wanGroup + group + tail);
}

} // namespace

bool isChineseNumeral(QChar c)
{
    return digitOf(c) >= 0 || unitOf(c) != 0 || tensOf(c) != 0;
}

QByteArray chineseNumeralValue(QStringView run, int &leadingZeros)
{
    leadingZeros = 0;
    bool hasUnit = false;
    for (const QChar c : run)
        hasUnit = hasUnit || unitOf(c) != 0 || tensOf(c) != 0;
    if (hasUnit)
        return QByteArray::number(valueWithUnits(withTensWrittenOut(run)));

    QByteArray digits;
    digits.reserve(run.size());
    for (const QChar c : run) {
        const int d = digitOf(c);
        if (d == 0 && digits.isEmpty())
            ++leadingZeros;
        else
            digits.append(char('0' + d));
    }
    if (digits.isEmpty()) {
        --leadingZeros;
        digits = "0";
    }
    return digits;
}
