#include "merge/book/ChapterHeading.h"

#include "merge/files/ChapterNumber.h"
#include "merge/files/ChineseNumerals.h"

#include <QString>

#include <algorithm>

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

bool mayBeChapterHeading(QByteArrayView utf8Line)
{
    // Blanks around it aside, a heading has at most kLongestHeading
    // characters of up to four bytes each.
    QByteArrayView line = utf8Line;
    while (line.startsWith(' ') || line.startsWith('\t') || line.startsWith("\xE3\x80\x80"))
        line = line.sliced(line.front() == '\xE3' ? 3 : 1);
    if (line.isEmpty() || line.size() > 4 * kLongestHeading + 64)
        return false;
    const auto first = static_cast<unsigned char>(line.front());
    if (first < 0x80)
        return QByteArrayView("CcPpEe").contains(char(first));
    // The first character decoded; every word a heading starts with above.
    qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    const QString character = QString::fromUtf8(line.first(std::min(length, line.size())));
    if (character.isEmpty())
        return false;
    const QChar c = character.front();
    if (c == u'第' || c == u'卷')
        return true;
    for (const char16_t *part : kNamedParts) {
        if (c == QChar(part[0]))
            return true;
    }
    return false;
}
