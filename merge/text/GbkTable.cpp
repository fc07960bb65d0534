#include "merge/text/GbkTable.h"

#include "merge/text/AsciiRun.h"
#include "merge/text/IcuConverter.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace {

// 81..FE lead a pair; 40..7E and 80..FE trail it.
constexpr int kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;

} // namespace

GbkTable::GbkTable(const char *icuName)
{
    // Every pair, each followed by a line feed, goes through the converter
    // in one call: a pair that is one character comes out as that character
    // and the line feed, anything else (U+FFFD, a character and the trail
    // read alone, a supplementary character) as more or other units. No trail
    // is a line feed, so the line feeds keep the pairs apart.
    QByteArray probe;
    probe.reserve((kLastLead - kFirstLead + 1) * (kLastTrail - kFirstTrail + 1) * 3);
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            probe += char(lead);
            probe += char(trail);
            probe += '\n';
        }
    }
    IcuConverter converter(icuName, "?");
    QByteArray ascii(128, '\0');
    for (int b = 0; b < 128; ++b)
        ascii[b] = char(b);
    m_asciiIsItself = converter.decode(ascii) == QLatin1StringView(ascii);
    const QString text = converter.decode(probe);
    qsizetype at = 0;
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            const qsizetype feed = text.indexOf(u'\n', at);
            const QStringView read = QStringView(text).sliced(at, feed - at);
            at = feed + 1;
            const char16_t unit = read.size() == 1 ? read[0].unicode() : 0;
            if (unit != 0xFFFD && !QChar::isSurrogate(unit))
                m_pairs[std::size_t(lead - 0x80) << 8 | std::size_t(trail)] = unit;
        }
    }
}

const GbkTable *GbkTable::forConverter(const char *icuName)
{
    if (std::strcmp(icuName, "windows-936") == 0) {
        static const GbkTable gbk("windows-936");
        return &gbk;
    }
    if (std::strcmp(icuName, "gb18030") == 0) {
        static const GbkTable gb18030("gb18030");
        return &gb18030;
    }
    return nullptr;
}

GbkTable::Decoded GbkTable::decode(const uchar *s, const uchar *const end, char16_t *d) const
{
    while (s < end) {
        if (*s < 0x80) {
            if (!m_asciiIsItself)
                break;
            widenAsciiRun(s, end, d);
            continue;
        }
        // So do Chinese characters: the loop over a run of pairs checks
        // nothing else.
        while (end - s >= 2 && *s >= 0x80) {
            const char16_t unit = m_pairs[std::size_t(*s - 0x80) << 8 | s[1]];
            if (unit == 0)
                return {s, d};
            *d++ = unit;
            s += 2;
        }
        if (end - s == 1 && *s >= 0x80)
            break;
    }
    return {s, d};
}
