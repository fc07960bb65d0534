#include "merge/text/WesternText.h"

#include <algorithm>

namespace {

// Lower case in ASCII and Windows-1252 (ß to ÿ).
bool isLowerCase(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || b >= 0xDF;
}

bool isAsciiLetter(unsigned char b)
{
    return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

// A printable ASCII byte other than a space.
bool isAsciiWordOrMark(unsigned char b)
{
    return b > 0x20 && b < 0x7F;
}

// Which script a two-byte UTF-8 character led by lead is of: Latin (C2 to
// C9), Greek, Cyrillic, Armenian, Hebrew, Arabic; 0 for the phonetic letters, their
// modifiers and combining marks (CA to CD) and the rarer scripts, which text
// made of two-byte characters alone hardly uses.
int twoByteScript(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xC9)
        return 1;
    if (lead == 0xCE || lead == 0xCF)
        return 2;
    if (lead >= 0xD0 && lead <= 0xD3)
        return 3;
    if (lead == 0xD4 || lead == 0xD5)
        return 6;
    if (lead == 0xD6 || lead == 0xD7)
        return 4;
    if (lead >= 0xD8 && lead <= 0xDB)
        return 5;
    return 0;
}

// The letters of Windows-1252 beyond ASCII: À to ÿ but × and ÷, and Š Œ Ž
// š œ ž Ÿ.
bool isWesternLetter(unsigned char b)
{
    return (b >= 0xC0 && b != 0xD7 && b != 0xF7) || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A
           || b == 0x9C || b == 0x9E || b == 0x9F;
}

// How many Western letters a run of bytes beyond ASCII is, 0 for none: in
// UTF-8 (utf8) letters of two bytes led by C3 to C5 (U+00C0 to U+017F).
qsizetype westernLetters(const unsigned char *run, qsizetype length, bool utf8)
{
    if (!utf8)
        return std::all_of(run, run + length, isWesternLetter) ? length : 0;
    if (length % 2 != 0)
        return 0;
    for (qsizetype i = 0; i < length; i += 2) {
        if (run[i] < 0xC3 || run[i] > 0xC5)
            return 0;
    }
    return length / 2;
}

} // namespace

// Whether the two-byte characters of well-formed UTF-8 are all of one
// script. GBK read as UTF-8 mixes them: 小说 (D0A1 CBB5) is a Cyrillic
// letter and a modifier.
bool isOneScript(QByteArrayView utf8)
{
    int script = -1;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0xC0)
            continue;
        const int found = twoByteScript(b);
        if (found == 0 || (script >= 0 && found != script))
            return false;
        script = found;
    }
    return true;
}

// Western text: its letters beyond ASCII stand inside words of ASCII ones,
// one at a word's edge or two between letters ("été", "Detrás", "Größe").
// Chinese, Japanese or Korean text has runs of whole double-byte
// characters, seldom inside a word.
bool looksWestern(QByteArrayView bytes, bool utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype runs = 0;
    qsizetype inWords = 0;
    for (qsizetype i = 0; i < size;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < size && p[i] >= 0x80)
            ++i;
        // A run cut by the end of the bytes may be half a word: the others
        // tell.
        if (i == size && runs > 0)
            break;
        ++runs;
        const qsizetype letters = westernLetters(p + start, i - start, utf8);
        const bool before = start > 0 && isAsciiLetter(p[start - 1]);
        const bool after = i < size && isAsciiLetter(p[i]);
        // Two letters at a word's edge only in lower case, as in "gemäß":
        // a double-byte character next to a word is as likely.
        const bool lowerAtEdge =
            !utf8 && letters == 2 && isLowerCase(p[start]) && isLowerCase(p[start + 1])
            && ((before && isLowerCase(p[start - 1])) || (after && isLowerCase(p[i])));
        // French puts a no-break space between a number and its unit and
        // before ":", "?" and "!"; read as GBK it would be a rare character
        // alone among ASCII.
        const bool noBreakSpace = !utf8 && i - start == 1 && p[start] == 0xA0 && start > 0
                                  && i < size && isAsciiWordOrMark(p[start - 1])
                                  && isAsciiWordOrMark(p[i]);
        inWords += (letters == 1 && (before || after)) || (letters == 2 && before && after)
                   || lowerAtEdge || noBreakSpace;
    }
    return runs > 0 && inWords * 3 >= runs * 2;
}
