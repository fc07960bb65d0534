#include "merge/book/ChapterHeading.h"

#include "merge/files/ChapterNumber.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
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

// The characters a heading may begin with (mayOpenChapterHeading), one bit
// per character of the Basic Multilingual Plane: a line is looked at by one
// test.
using FirstCharacters = std::array<std::uint64_t, 0x10000 / 64>;

const FirstCharacters &firstCharacters()
{
    static const FirstCharacters bits = [] {
        FirstCharacters set{};
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (mayOpenChapterHeading(QChar{char16_t(c)}))
                set[c / 64] |= std::uint64_t(1) << (c % 64);
        }
        return set;
    }();
    return bits;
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
    if ((firstCharacters()[code / 64] >> (code % 64) & 1) == 0)
        return false;
    // Blanks after it aside, a heading has at most kLongestHeading
    // characters of up to four bytes each: the line must end by then.
    const QByteArrayView rest(p, std::min<qsizetype>(end - p, 4 * kLongestHeading + 64));
    return rest.size() < end - p ? rest.contains('\n') || rest.contains('\r') : true;
}
