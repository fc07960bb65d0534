#pragma once

#include <QByteArrayView>

// How bytes look when read as GBK. Chinese text in GBK is made of GB2312
// characters almost throughout; Big5, Shift_JIS, EUC-KR, EUC-JP or UTF-16
// read as GBK fall mostly outside them, into rows of their own, or into
// GBK's user-defined areas, which text uses only now and then.
struct GbkShape {
    enum class Fit { None, Unusual, Common };
    // None also where a byte cannot follow a lead byte of GBK.
    Fit fit = Fit::Common;
    // Many characters led by 82 or 83: the kana of Shift_JIS, rare in GBK.
    bool kanaLike = false;
    // Nearly all characters in GB2312's rows of kana (A4, A5), as EUC-JP's
    // kana are, where Chinese text has none or a few.
    bool eucKanaLike = false;
    // Characters of GB2312's rows that EUC-KR fills with Hangul (B0 to C8)
    // and symbols only, at least half of them Hangul, where Chinese text
    // soon uses later rows.
    bool hangulLike = false;
};

// The shape of bytes as GBK; a character cut by the end of bytes is left out.
GbkShape gbkShape(QByteArrayView bytes);

// Whether bytes read as Big5 are Traditional Chinese text: nearly all its
// characters are punctuation (A140 to A3BF) or of the frequent level (A440
// to C67E). GBK text read as Big5 falls there only half the time.
bool looksLikeBig5(QByteArrayView bytes);
