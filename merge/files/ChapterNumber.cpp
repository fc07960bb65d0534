/*
 * Reads the numbers and headings that chapter names open with. numberAt takes a run of digits as a
 * number anywhere, but a run of Chinese numerals only beside a lead word or a counter.
 * chapterHeadingOf tries, in order, a part word, 第 or 卷, a Latin counter, and a bare number or 上中下
 * before a counter; it then takes an optional trailing counter and skips to the title.
 * mayOpenLatinHeading and mayOpenChapterHeading are cheap first checks, so any new opening that
 * chapterHeadingOf accepts must also pass them.
 */
#include "merge/files/ChapterNumber.h"

#include "merge/files/ChineseNumerals.h"

#include <algorithm>

namespace {

// Gives 0..9 for ASCII digits and for full-width digits U+FF10..U+FF19, and -1 for anything else;
// Chinese numerals are read separately.
int digitOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return c.unicode() - 0xFF10;
    return -1;
}

// Blanks a name may hold inside its numbered part: "第 十一 章".
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

qsizetype skipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Parts are joined by "." with their leading zeros dropped and counted: "01.5" gives value "1.5",
// leadingZeros 1, and end just past the 5.
WrittenNumber digitsAt(QStringView text, qsizetype at)
{
    WrittenNumber number;
    number.start = at;
    qsizetype end = at;
    for (;;) {
        const qsizetype partStart = number.value.size();
        while (end < text.size() && digitOf(text[end]) >= 0) {
            if (text[end].unicode() >= 0xFF10)
                number.form = NumberForm::FullWidthDigits;
            const char digit = char('0' + digitOf(text[end]));
            // A zero is leading only while the current part has no digit yet.
            if (digit == '0' && number.value.size() == partStart)
                ++number.leadingZeros;
            else
                number.value.append(digit);
            ++end;
        }
        // A part made only of zeros keeps one "0" as its digit, which is taken back out of the
        // count: "00" gives value "0" and leadingZeros 1.
        if (number.value.size() == partStart) {
            number.value.append('0');
            --number.leadingZeros;
        }
        // A dot continues the number only when a digit follows, so "12." ends at the dot and the
        // title marks skip it.
        const bool morePart = end + 1 < text.size() && (text[end] == u'.' || text[end] == u'．')
                              && digitOf(text[end + 1]) >= 0;
        if (!morePart)
            break;
        number.value.append('.');
        ++end;
    }
    number.end = end;
    return number;
}

// Chapter XII, Part iv: a run of Roman numerals that ends the word.
std::optional<WrittenNumber> romanAt(QStringView text, qsizetype at)
{
    const auto valueOf = [](QChar c) {
        switch (c.toUpper().unicode()) {
        case u'I':
            return 1;
        case u'V':
            return 5;
        case u'X':
            return 10;
        case u'L':
            return 50;
        case u'C':
            return 100;
        case u'D':
            return 500;
        case u'M':
            return 1000;
        default:
            return 0;
        }
    };
    qsizetype end = at;
    while (end < text.size() && valueOf(text[end]) > 0)
        ++end;
    // A run followed by a letter is part of a word, so "Ivan" gives no number.
    if (end == at || (end < text.size() && text[end].isLetter()))
        return std::nullopt;
    // A numeral before a bigger one is taken away: IV is 4.
    long long value = 0;
    for (qsizetype k = at; k < end; ++k) {
        const int digit = valueOf(text[k]);
        value += k + 1 < end && valueOf(text[k + 1]) > digit ? -digit : digit;
    }
    WrittenNumber number;
    number.start = at;
    number.end = end;
    number.form = NumberForm::RomanNumerals;
    number.value = QByteArray::number(std::max(value, 0LL));
    return number;
}

// 上 中 下 as the numbers of the volumes of a book: "上卷", "卷下".
std::optional<WrittenNumber> volumePartAt(QStringView text, qsizetype at)
{
    static constexpr QStringView parts = u"上中下";
    if (at >= text.size() || !parts.contains(text[at]))
        return std::nullopt;
    WrittenNumber number;
    number.start = at;
    number.end = at + 1;
    number.form = NumberForm::ChineseNumerals;
    // 上 is 1, 中 is 2, 下 is 3.
    number.value = QByteArray::number(parts.indexOf(text[at]) + 1);
    return number;
}

bool startsWithWord(QStringView text, QStringView word)
{
    // A letter right after the word rejects the match, so "Chapters" does not match "chapter".
    return text.startsWith(word, Qt::CaseInsensitive)
           && (text.size() == word.size() || !text[word.size()].isLetter());
}

} // namespace

bool isChapterCounter(QChar c)
{
    static constexpr char16_t counters[] = u"卷回节節部篇章集话話册冊季幕";
    // The array holds its terminating 0, which is skipped here.
    for (const char16_t counter : counters) {
        if (counter != 0 && c.unicode() == counter)
            return true;
    }
    return false;
}

std::optional<WrittenNumber> numberAt(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return std::nullopt;
    if (digitOf(text[at]) >= 0)
        return digitsAt(text, at);
    if (!isChineseNumeral(text[at]))
        return std::nullopt;
    qsizetype end = at;
    while (end < text.size() && isChineseNumeral(text[end]))
        ++end;
    // Blanks between the numerals and a counter are allowed, as in "第 十一 章".
    const qsizetype after = skipBlanks(text, end);
    // A Chinese run is a number only after a lead word or before a counter; "一国" has neither and
    // gives nothing.
    const bool chapterForm = endsWithNumberLead(text.first(at))
                             || (after < text.size() && isChapterCounter(text[after]));
    if (!chapterForm)
        return std::nullopt;
    WrittenNumber number;
    number.start = at;
    number.end = end;
    number.form = NumberForm::ChineseNumerals;
    number.value = chineseNumeralValue(text.sliced(at, end - at), number.leadingZeros);
    return number;
}

namespace {

constexpr const char16_t *latinCounters[] = {u"chapter", u"volume", u"vol", u"book", u"part"};

} // namespace

std::optional<ChapterHeading> chapterHeadingOf(QStringView text)
{
    ChapterHeading heading;
    const qsizetype start = skipBlanks(text, 0);
    qsizetype at = start;
    bool counterNeeded = false;
    if (const std::optional<PartWord> word =
            at < text.size() ? partWordAt(text, at) : std::nullopt) {
        heading.part = word->part;
        at += word->length;
        heading.number = numberAt(text, skipBlanks(text, at));
    } else if (at < text.size() && (text[at] == u'第' || text[at] == u'卷')) {
        // After 第 the number must be followed by a counter; 卷 is itself the counter.
        counterNeeded = text[at] == u'第';
        if (!counterNeeded)
            heading.counter = text.sliced(at, 1);
        heading.number = numberAt(text, skipBlanks(text, at + 1));
        // 上中下 are tried only after 卷, never after 第.
        if (!heading.number && !counterNeeded)
            heading.number = volumePartAt(text, skipBlanks(text, at + 1));
        if (!heading.number)
            return std::nullopt;
    } else {
        for (const char16_t *counter : latinCounters) {
            // One look at the first letter (ASCII, either case) first.
            if (at >= text.size() || (text[at].unicode() | 0x20) != counter[0])
                continue;
            const QStringView word(counter);
            if (!startsWithWord(text.sliced(at), word))
                continue;
            qsizetype digits = at + word.size();
            // Dots and blanks may separate the counter from its number: "Vol. 3", "Chapter.7".
            while (digits < text.size() && (isBlank(text[digits]) || text[digits] == u'.'))
                ++digits;
            if (digits >= text.size())
                return std::nullopt;
            heading.number =
                digitOf(text[digits]) >= 0 ? digitsAt(text, digits) : romanAt(text, digits);
            // A Latin counter without digits or Roman numerals ends the search, and no other
            // opening is tried.
            if (!heading.number)
                return std::nullopt;
            heading.counter = text.sliced(at, word.size());
            break;
        }
        // A bare number needs a counter after it: "十二回" is a heading, "2023年" is not, because 年 is
        // no counter.
        if (!heading.number) {
            heading.number = numberAt(text, at);
            if (!heading.number) {
                heading.number = volumePartAt(text, at);
                const qsizetype after = at + 1;
                // Here no blank is allowed between 上中下 and the counter: "上卷".
                if (!heading.number || after >= text.size() || !isChapterCounter(text[after]))
                    return std::nullopt;
            }
            counterNeeded = true;
        }
    }
    if (heading.number)
        at = heading.number->end;
    const qsizetype counterAt = skipBlanks(text, at);
    // "第一次" fails here: 一 is read as 1, but 次 is not a counter.
    if (counterAt < text.size() && isChapterCounter(text[counterAt])) {
        heading.counter = text.sliced(counterAt, 1);
        at = counterAt + 1;
    } else if (counterNeeded) {
        return std::nullopt;
    }
    heading.headEnd = at;
    // The title follows after blanks and the marks that set it off.
    static constexpr QStringView marks = u":：、.-—·";
    // For "Chapter 7: Snow", headEnd is 9, just past the 7, and titleStart is 11, at "Snow".
    while (at < text.size() && (isBlank(text[at]) || marks.contains(text[at])))
        ++at;
    heading.titleStart = at;
    return heading;
}

bool mayOpenLatinHeading(QStringView text)
{
    for (const char16_t *counter : latinCounters) {
        if (mayBeginWithWord(text, counter))
            return true;
    }
    // Gives true for text that might still open with any Latin counter or part word.
    return mayBeginWithLatinPartWord(text);
}

bool mayOpenChapterHeading(QChar c)
{
    // The first letters of the Latin counters above.
    static constexpr QStringView latin = u"cvbp";
    // Every first character that some branch of chapterHeadingOf accepts, with Latin letters in
    // either case.
    return c == u'第' || c == u'卷' || digitOf(c) >= 0 || isChineseNumeral(c)
           || QStringView(u"上中下").contains(c) || latin.contains(c.toLower())
           || beginsPartWord(c);
}
