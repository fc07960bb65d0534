#include "merge/book/ChapterHeading.h"

#include "merge/files/ChapterNumber.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Longer lines are text, even when they begin like a heading: "第一章的结尾
// 我们已经知道……" is a sentence.
constexpr qsizetype kLongestHeading = 40;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// What sets a title off from the heading's own words: "Chapter 7: Snow".
bool setsTitleOff(QChar c)
{
    return isBlank(c) || QStringView(u":：、.-—·").contains(c);
}

QStringView withoutBlanks(QStringView line)
{
    while (!line.isEmpty() && (isBlank(line.front()) || line.front().isSpace()))
        line = line.sliced(1);
    while (!line.isEmpty() && (isBlank(line.back()) || line.back().isSpace()))
        line.chop(1);
    return line;
}

// How many bytes of word have their high bit set, where no other bit is:
// the high bits moved to the low ones, summed by a multiplication into the
// top byte (no popcount instruction on every x86-64).
constexpr std::uint64_t byteSum(std::uint64_t highBitsOnly)
{
    return ((highBitsOnly >> 7) * 0x0101010101010101) >> 56;
}

// The UTF-16 units of text, well-formed UTF-8: one for each byte that starts
// a character, one more for each that starts one of four bytes. Eight bytes
// at a time, as lines of 40 to 120 bytes are common.
qsizetype utf16Units(QByteArrayView text)
{
    constexpr std::uint64_t highBits = 0x8080808080808080;
    qsizetype units = text.size();
    const char *p = text.data();
    const char *const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        // 10______ follows a character's first byte; 11110___ begins four.
        const std::uint64_t continuation = word & ~(word << 1) & highBits;
        const std::uint64_t fourBytes = word & word << 1 & word << 2 & word << 3 & highBits;
        units += qsizetype(byteSum(fourBytes) - byteSum(continuation));
    }
    for (; p < end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        units += int(byte >= 0xF0) - int((byte & 0xC0) == 0x80);
    }
    return units;
}

// What isChapterHeading refuses in a line that begins with a character a
// heading may begin with (line, from there to its break), told from bytes:
// a comma, question or exclamation mark at its end, more than
// kLongestHeading UTF-16 units, a full stop anywhere. Most lines of a poem or
// a message begin with a numeral or a letter that a heading may begin with,
// and end here without being decoded.
bool mayEndHeading(QByteArrayView line)
{
    // The blanks isChapterHeading drops at the end, as far as bytes tell
    // them quickly: ASCII ones and U+3000.
    const char *end = line.end();
    for (;;) {
        if (end > line.begin() && (end[-1] == ' ' || (end[-1] >= '\t' && end[-1] <= '\r')))
            --end;
        else if (end - line.begin() >= 3 && end[-3] == '\xE3' && end[-2] == '\x80'
                 && end[-1] == '\x80')
            end -= 3;
        else
            break;
    }
    const QByteArrayView kept(line.begin(), end);
    if (kept.size() >= 3 && end[-3] == '\xEF' && end[-2] == '\xBC') {
        const char last = end[-1];
        if (last == '\x8C' || last == '\x9F' || last == '\x81') // ， ？ ！
            return false;
    }
    // The length counts only where the line surely ends in no other blank:
    // in ASCII that is none, or in a character from U+3001 on (every other
    // Unicode space lies below U+3000). A character is one UTF-16 unit for
    // every three of its bytes at most: over 3 * kLongestHeading bytes is
    // too long, up to kLongestHeading bytes never.
    const auto last = kept.isEmpty() ? 0 : static_cast<unsigned char>(kept.back());
    const bool endsInAscii = last > 0x20 && last < 0x7F;
    const bool endsHigh =
        kept.size() >= 3 && static_cast<unsigned char>(kept[kept.size() - 3]) >= 0xE3;
    if ((endsInAscii || endsHigh) && kept.size() > kLongestHeading) {
        if (kept.size() > 3 * kLongestHeading)
            return false;
        if (utf16Units(kept) > kLongestHeading)
            return false;
    }
    // 。 is E3 80 82.
    for (const char *p = kept.begin();
         (p = static_cast<const char *>(std::memchr(p, 0xE3, std::size_t(end - p))));) {
        if (end - p >= 3 && p[1] == '\x80' && p[2] == '\x82')
            return false;
        ++p;
    }
    return true;
}

// The pairs of letters a Latin heading may begin with, letter case aside:
// bit b of word a for the letters 'a' + a, 'b' + b. Most lines of French or
// English text begin with a letter some heading word begins with, and few
// with the first two letters of one.
using LatinPairs = std::array<std::uint32_t, 26>;

const LatinPairs &latinPairs()
{
    static const LatinPairs pairs = [] {
        LatinPairs set{};
        for (int a = 0; a < 26; ++a) {
            for (int b = 0; b < 26; ++b) {
                const char16_t two[] = {char16_t(u'a' + a), char16_t(u'a' + b)};
                if (mayOpenLatinHeading(QStringView(two, 2)))
                    set[std::size_t(a)] |= std::uint32_t(1) << b;
            }
        }
        return set;
    }();
    return pairs;
}

bool isAsciiLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

} // namespace

const HeadingStarts &headingStarts()
{
    static const HeadingStarts bits = [] {
        HeadingStarts set{};
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (mayOpenChapterHeading(QChar{char16_t(c)}))
                set[c / 64] |= std::uint64_t(1) << (c % 64);
        }
        return set;
    }();
    return bits;
}

bool isChapterHeading(QStringView line)
{
    line = withoutBlanks(line);
    if (line.isEmpty() || line.size() > kLongestHeading)
        return false;
    // A heading ends no sentence.
    if (line.back() == u'。' || line.back() == u'，' || line.back() == u'？' || line.back() == u'！'
        || line.contains(u'。'))
        return false;
    const std::optional<ChapterHeading> heading = chapterHeadingOf(line);
    if (!heading)
        return false;
    const QStringView rest = line.sliced(heading->headEnd);
    if (rest.isEmpty() || setsTitleOff(rest.front()))
        return true;
    // 第一章风雪, 卷三江湖: after 第 or 卷 and the counter a title may follow
    // straight; elsewhere more letters make a sentence ("序幕拉开了",
    // "三部曲的开头").
    return (line.front() == u'第' || line.front() == u'卷') && !heading->counter.isEmpty()
           && !rest.front().isPunct();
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
    // The first character decoded.
    const auto first = static_cast<unsigned char>(*p);
    const qsizetype length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (end - p < length || length == 4)
        return false;
    char32_t code = length == 1 ? first : length == 3 ? first & 0x0F : first & 0x1F;
    for (qsizetype k = 1; k < length; ++k)
        code = code << 6 | (static_cast<unsigned char>(p[k]) & 0x3F);
    if ((headingStarts()[code / 64] >> (code % 64) & 1) == 0)
        return false;
    if (isAsciiLetter(first) && end - p >= 2 && isAsciiLetter(static_cast<unsigned char>(p[1]))
        && (latinPairs()[(first | 0x20) - 'a'] >> ((p[1] | 0x20) - 'a') & 1) == 0)
        return false;
    // Blanks after it aside, a heading has at most kLongestHeading
    // characters of up to four bytes each: the line must end by then.
    const qsizetype most = std::min<qsizetype>(end - p, 4 * kLongestHeading + 64);
    const auto *lf = static_cast<const char *>(std::memchr(p, '\n', std::size_t(most)));
    const qsizetype beforeLf = lf ? lf - p : most;
    const auto *cr = static_cast<const char *>(std::memchr(p, '\r', std::size_t(beforeLf)));
    if (!lf && !cr && most < end - p)
        return false;
    if (!mayEndHeading(QByteArrayView(p, cr ? cr : p + beforeLf)))
        return false;
    // A letter opens a heading only as the first of a Latin word (Chapter,
    // Part, Preface...): the line's first ASCII characters tell, as many as
    // the longest word has.
    if (isAsciiLetter(first)) {
        std::array<char16_t, 16> ascii{};
        qsizetype n = 0;
        while (n < qsizetype(ascii.size()) && p + n < end && static_cast<unsigned char>(p[n]) < 0x80
               && p[n] != '\n' && p[n] != '\r') {
            ascii[std::size_t(n)] = char16_t(p[n]);
            ++n;
        }
        if (!mayOpenLatinHeading(QStringView(ascii.data(), n)))
            return false;
    }
    return true;
}
