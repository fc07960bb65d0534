#include "merge/text/DoubleByteShape.h"

namespace {

// Fewer characters, all in the rows of Hangul, are as likely Chinese;
// from these on the statistics decide.
constexpr qsizetype kLeastHangulCharacters = 4;

bool isUserDefined(unsigned char lead, unsigned char trail)
{
    // A140 to A7A0, AAA1 to AFFE, F8A1 to FEFE.
    return (lead >= 0xA1 && lead <= 0xA7 && trail < 0xA1)
           || (((lead >= 0xAA && lead <= 0xAF) || lead >= 0xF8) && trail >= 0xA1);
}

} // namespace

GbkShape gbkShape(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    qsizetype characters = 0;
    qsizetype common = 0;
    qsizetype userDefined = 0;
    qsizetype kana = 0;
    qsizetype eucKana = 0;
    qsizetype hangulRows = 0;
    qsizetype hangul = 0;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x81 || end - p < 2) {
            ++p;
            continue;
        }
        const unsigned char trail = p[1];
        // No GBK character has such a second byte (GB18030's four-byte ones
        // have a digit): the bytes are not GBK at all.
        if (trail < 0x30 || (trail > 0x39 && trail < 0x40) || trail == 0x7F || trail == 0xFF)
            return {GbkShape::Fit::None};
        ++characters;
        userDefined += isUserDefined(lead, trail);
        common += lead <= 0xF7 && lead >= 0xA1 && trail >= 0xA1;
        kana += lead == 0x82 || lead == 0x83;
        eucKana += (lead == 0xA4 || lead == 0xA5) && trail >= 0xA1;
        hangulRows += (lead >= 0xA1 && lead <= 0xAC) || (lead >= 0xB0 && lead <= 0xC8);
        hangul += lead >= 0xB0 && lead <= 0xC8;
        // The four-byte characters of GB18030 have a digit second.
        p += trail >= 0x30 && trail <= 0x39 ? 4 : 2;
    }
    GbkShape shape;
    // A private-use character now and then is no reason to doubt a file:
    // one in sixteen is.
    if (userDefined * 16 > characters)
        shape.fit = GbkShape::Fit::None;
    else
        shape.fit = common >= characters * 4 / 5 ? GbkShape::Fit::Common : GbkShape::Fit::Unusual;
    shape.kanaLike = kana > 0 && kana >= characters / 5;
    // Japanese text is at least a quarter kana; Chinese uses them for the odd
    // name only.
    shape.eucKanaLike = eucKana > 0 && eucKana * 4 >= characters;
    // Symbols and lines alone (the rows before B0) are no Korean.
    shape.hangulLike = characters >= kLeastHangulCharacters && hangulRows * 20 >= characters * 19
                       && hangul * 2 >= characters;
    return shape;
}

bool looksLikeBig5(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    qsizetype characters = 0;
    qsizetype frequent = 0;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x81 || end - p < 2) {
            ++p;
            continue;
        }
        const unsigned int code = lead << 8 | p[1];
        ++characters;
        frequent += (code >= 0xA140 && code <= 0xA3BF) || (code >= 0xA440 && code <= 0xC67E);
        p += 2;
    }
    return characters > 0 && frequent * 10 >= characters * 9;
}
