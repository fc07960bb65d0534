#include "merge/book/ChapterHeading.h"

#include "merge/files/ChapterNumber.h"
#include "merge/files/ChineseNumerals.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Longer lines are text, even when they begin like a heading: "第一章的结尾
// 我们已经知道……" is a sentence.
constexpr qsizetype kLongestHeading = 40;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

bool isDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
}

// The number at the start of text, in digits or Chinese numerals; its length.
qsizetype numberLength(QStringView text)
{
    qsizetype length = 0;
    if (!text.isEmpty() && isDigit(text.front())) {
        while (length < text.size() && isDigit(text[length]))
            ++length;
        return length;
    }
    while (length < text.size() && isChineseNumeral(text[length]))
        ++length;
    return length;
}

// Chapter XII
qsizetype romanLength(QStringView text)
{
    qsizetype length = 0;
    while (length < text.size() && QStringView(u"IVXLCDMivxlcdm").contains(text[length]))
        ++length;
    return length;
}

// What may follow the number and its counter: nothing, or a title set off by
// a blank or a colon, or a title written straight after it (第一章风雪).
bool endsWell(QStringView rest)
{
    return rest.isEmpty() || isBlank(rest.front()) || rest.front() == u':' || rest.front() == u'：'
           || rest.front() == u'.' || rest.front() == u'、' || !rest.front().isPunct();
}

// Words that name a part of a book without a number, or with one after them.
constexpr char16_t const *kNamedParts[] = {u"序章", u"序言", u"序",   u"楔子", u"引子", u"前言",
                                           u"尾声", u"终章", u"后记", u"番外", u"外传", u"终卷"};

// The characters a heading may begin with, one bit per character of the
// Basic Multilingual Plane: a line is looked at by one test.
using FirstCharacters = std::array<std::uint64_t, 0x10000 / 64>;

constexpr FirstCharacters kFirstCharacters = [] {
    FirstCharacters bits{};
    const auto add = [&bits](char16_t c) { bits[c / 64] |= std::uint64_t(1) << (c % 64); };
    add(u'第');
    add(u'卷');
    for (const char16_t *part : kNamedParts)
        add(part[0]);
    return bits;
}();

bool isChineseHeading(QStringView line)
{
    if (line.startsWith(u'第')) {
        const qsizetype digits = numberLength(line.sliced(1));
        if (digits == 0 || 1 + digits >= line.size() || !isChapterCounter(line[1 + digits]))
            return false;
        return endsWell(line.sliced(2 + digits));
    }
    // 卷三, 卷三 风雪
    if (line.startsWith(u'卷')) {
        const qsizetype digits = numberLength(line.sliced(1));
        return digits > 0 && endsWell(line.sliced(1 + digits));
    }
    for (const char16_t *part : kNamedParts) {
        const QStringView name(part);
        if (!line.startsWith(name))
            continue;
        QStringView rest = line.sliced(name.size());
        rest = rest.sliced(numberLength(rest));
        if (rest.isEmpty() || isBlank(rest.front()) || rest.front() == u':'
            || rest.front() == u'：')
            return true;
    }
    return false;
}

bool isEnglishHeading(QStringView line)
{
    for (const QStringView word : {QStringView(u"Chapter"), QStringView(u"Prologue"),
                                   QStringView(u"Epilogue"), QStringView(u"Part")}) {
        if (!line.startsWith(word, Qt::CaseInsensitive))
            continue;
        QStringView rest = line.sliced(word.size());
        const bool numbered = word == u"Chapter" || word == u"Part";
        if (numbered) {
            if (rest.isEmpty() || !isBlank(rest.front()))
                return false;
            rest = rest.trimmed();
            qsizetype number = numberLength(rest);
            if (number == 0)
                number = romanLength(rest);
            if (number == 0)
                return false;
            rest = rest.sliced(number);
        }
        return rest.isEmpty() || isBlank(rest.front()) || rest.front() == u':'
               || rest.front() == u'.' || rest.front() == u'-';
    }
    return false;
}

QStringView withoutBlanks(QStringView line)
{
    while (!line.isEmpty() && (isBlank(line.front()) || line.front().isSpace()))
        line = line.sliced(1);
    while (!line.isEmpty() && (isBlank(line.back()) || line.back().isSpace()))
        line.chop(1);
    return line;
}

} // namespace

bool isChapterHeading(QStringView line)
{
    line = withoutBlanks(line);
    if (line.isEmpty() || line.size() > kLongestHeading)
        return false;
    // A heading ends no sentence.
    if (line.back() == u'。' || line.back() == u'，' || line.back() == u'？' || line.back() == u'！'
        || line.contains(u'。'))
        return false;
    return isChineseHeading(line) || isEnglishHeading(line);
}

bool mayBeChapterHeading(QByteArrayView utf8Text)
{
    const char *p = utf8Text.data();
    const char *const end = p + utf8Text.size();
    for (;;) {
        if (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        else if (end - p >= 3 && p[0] == '\xE3' && p[1] == '\x80' && p[2] == '\x80')
            p += 3;
        else
            break;
    }
    if (p == end)
        return false;
    const auto first = static_cast<unsigned char>(*p);
    if (first < 0x80) {
        if (!QByteArrayView("CcPpEe").contains(char(first)))
            return false;
    } else {
        // The first character decoded; every word a heading starts with above.
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        if (end - p < length || length == 4)
            return false;
        char32_t code = length == 3 ? first & 0x0F : first & 0x1F;
        for (qsizetype k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(p[k]) & 0x3F);
        if ((kFirstCharacters[code / 64] >> (code % 64) & 1) == 0)
            return false;
    }
    // Blanks after it aside, a heading has at most kLongestHeading
    // characters of up to four bytes each: the line must end by then.
    const QByteArrayView rest(p, std::min<qsizetype>(end - p, 4 * kLongestHeading + 64));
    return rest.size() < end - p ? rest.contains('\n') || rest.contains('\r') : true;
}
