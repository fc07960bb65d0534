// The natural order of file names is a strict weak order that only the same
// name ties in: whatever three names, compare is antisymmetric and
// transitive, the order of a list agrees with compare pair by pair either
// way, and so does each name's key where two keys differ.
//
// The first byte picks how the rest becomes three names: as UTF-16 code
// units, or byte by byte from pieces that chapter names are made of, so that
// numbers, numerals and counters meet far more often than by chance. A zero
// unit (or byte) ends a name.

#include "FuzzSupport.h"

#include "merge/files/NaturalOrder.h"

#include <cstdint>

namespace {

const QStringList &pieces()
{
    static const QStringList list{
        u"0"_qs,          u"1"_qs,        u"2"_qs,        u"9"_qs,        u"00"_qs,
        u"０"_qs,         u"１"_qs,       u"９"_qs,       u"第"_qs,       u"章"_qs,
        u"卷"_qs,         u"回"_qs,       u"集"_qs,       u"〇"_qs,       u"零"_qs,
        u"一"_qs,         u"二"_qs,       u"两"_qs,       u"九"_qs,       u"十"_qs,
        u"百"_qs,         u"千"_qs,       u"万"_qs,       u"亿"_qs,       u"序"_qs,
        u"序章"_qs,       u"楔子"_qs,     u"番外"_qs,     u" "_qs,        u"."_qs,
        u"-"_qs,          u"_"_qs,        u"a"_qs,        u"A"_qs,        u"z"_qs,
        u"é"_qs,          u"e"_qs,        u".txt"_qs,     u".TXT"_qs,     u".rtf"_qs,
        u"Chapter"_qs,    u"chapter"_qs,  u"Vol"_qs,      u"Prologue"_qs, QString(QChar(0xDC80)),
        u"\U0001F600"_qs, u"ｶ"_qs,        u"カ"_qs,       u"壹"_qs,       u"拾"_qs,
        u"貳"_qs,         u"廿"_qs,       u"卅"_qs,       u"番外"_qs,     u"后记"_qs,
        u"尾声"_qs,       u"完本感言"_qs, u"Epilogue"_qs, u"上"_qs,       u"中"_qs,
        u"下"_qs,         u"后"_qs,       u"（"_qs,       u"）"_qs,       u"．"_qs,
        u"　"_qs,         u"正文"_qs};
    return list;
}

QStringList namesOf(QByteArrayView bytes)
{
    QStringList names(1);
    if (bytes.isEmpty())
        return names;
    const bool fromPieces = bytes[0] & 1;
    bytes = bytes.sliced(1);
    if (fromPieces) {
        for (const char byte : bytes) {
            if (byte == 0)
                names.append(QString());
            else
                names.last() += pieces()[uchar(byte) % pieces().size()];
        }
    } else {
        for (const QChar unit : unitsOf(bytes)) {
            if (unit.unicode() == 0)
                names.append(QString());
            else
                names.last() += unit;
        }
    }
    return names;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    static const NaturalOrder chinese(QStringLiteral("zh_CN"));
    static const NaturalOrder traditional(QStringLiteral("zh_TW"));
    static const NaturalOrder english(QStringLiteral("en_US"));
    static const NaturalOrder root(QStringLiteral("C"));
    QStringList names = namesOf(QByteArrayView(data, qsizetype(size)));
    while (names.size() < 3)
        names.append(names.first());
    names = names.mid(0, 3);

    for (const NaturalOrder *order : {&chinese, &traditional, &english, &root}) {
        int c[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                c[i][j] = sign(order->compare(names[i], names[j]));
                FUZZ_CHECK((c[i][j] == 0) == (names[i] == names[j]));
            }
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                FUZZ_CHECK(c[i][j] == -c[j][i]);
                for (int k = 0; k < 3; ++k) {
                    if (c[i][j] <= 0 && c[j][k] <= 0)
                        FUZZ_CHECK(c[i][k] <= 0);
                }
            }
        }
        const QList<int> sorted = order->positionsInOrder(names);
        const QList<int> descending = order->positionsInOrder(names, true);
        for (int i = 0; i + 1 < 3; ++i) {
            FUZZ_CHECK(c[sorted[i]][sorted[i + 1]] <= 0);
            FUZZ_CHECK(c[descending[i]][descending[i + 1]] >= 0);
        }
        // Where keys differ they agree with the whole order.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const QByteArray a = order->sortKey(names[i]);
                const QByteArray b = order->sortKey(names[j]);
                if (a != b)
                    FUZZ_CHECK((a < b) == (c[i][j] < 0));
            }
        }
    }
    return 0;
}
