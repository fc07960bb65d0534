#pragma once

#include <QtGlobal>

#include <cstdint>
#include <cstring>

// Whether the 16 bytes from bytes are all below 0x80.
inline bool allAscii16(const uchar *bytes)
{
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, bytes, 8);
    std::memcpy(&second, bytes + 8, 8);
    return ((first | second) & 0x8080808080808080ULL) == 0;
}

// Widens the run of ASCII bytes from s (up to end) into UTF-16 units from d,
// moving both past it. ASCII comes in runs (Latin words, numbers, line
// breaks): 16 bytes are checked at once while they last.
inline void widenAsciiRun(const uchar *&s, const uchar *const end, char16_t *&d)
{
    while (end - s >= 16 && allAscii16(s)) {
        for (int i = 0; i < 16; ++i)
            d[i] = s[i];
        s += 16;
        d += 16;
    }
    while (s < end && *s < 0x80)
        *d++ = *s++;
}
