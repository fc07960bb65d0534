#include "merge/files/NaturalOrder.h"

#include "merge/files/BookParts.h"
#include "merge/files/ChapterNumber.h"
#include "merge/files/ChineseNumerals.h"
#include "merge/text/UserLocale.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <optional>

namespace {

// The bytes of a key that are not collation keys. A piece of text ends with
// 00 (which no collation key holds), so that a shorter text comes first; what
// follows it tells whether a number or the end comes next, end first, so that
// "a1" < "a1 2"; a number's dotted parts are told the same way.
constexpr char kTextEnd = 0x00;
constexpr char kNamesEnd = 0x01;
constexpr char kNumberFollows = 0x02;
constexpr char kNumberEnd = 0x01;
constexpr char kNumberPartFollows = 0x02;

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    // An empty view may have no bytes at all, which memcmp must not be given.
    const qsizetype length = std::min(a.size(), b.size());
    if (const int common = length == 0 ? 0 : std::memcmp(a.data(), b.data(), std::size_t(length)))
        return sign(common);
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Where the extension's "." is: after at least one character, followed by
// one to eight ASCII letters and digits of which one at least is a letter.
qsizetype extensionDot(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.size() - dot - 1 < 1 || name.size() - dot - 1 > 8)
        return -1;
    bool letter = false;
    for (const QChar c : name.sliced(dot + 1)) {
        const bool isLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!isLetter && !(c >= u'0' && c <= u'9'))
            return -1;
        letter = letter || isLetter;
    }
    return letter ? dot : -1;
}

// 上 中 下 and 前 后 standing alone right after a number mark the parts of
// that one item ("第一卷（上）", "第3章 下"), in this order; 0: no such mark.
int itemPartOf(QChar c)
{
    switch (c.unicode()) {
    case u'上':
    case u'前':
        return 1;
    case u'中':
        return 2;
    case u'下':
    case u'后':
    case u'後':
        return 3;
    default:
        return 0;
    }
}

// The first byte of a piece of text: the part of the book that a word of it
// names, and after a number the part of the numbered item that it marks.
char rankOf(QStringView piece, bool afterNumber)
{
    qsizetype wordStart = 0;
    int itemPart = 0;
    if (afterNumber) {
        while (wordStart < piece.size() && piece[wordStart].isSpace())
            ++wordStart;
        if (wordStart < piece.size() && isChapterCounter(piece[wordStart]))
            ++wordStart;
        qsizetype mark = wordStart;
        while (mark < piece.size() && !piece[mark].isLetterOrNumber())
            ++mark;
        if (mark < piece.size() && (mark + 1 == piece.size() || !piece[mark + 1].isLetter()))
            itemPart = itemPartOf(piece[mark]);
    }
    BookPart part = BookPart::Chapter;
    for (qsizetype at = wordStart; at < piece.size(); ++at) {
        if (!piece[at].isLetter() || (at > wordStart && piece[at - 1].isLetterOrNumber()))
            continue;
        if (const std::optional<PartWord> word = partWordAt(piece, at)) {
            part = word->part;
            break;
        }
    }
    return char(1 + int(part) * 4 + itemPart);
}

// A number's length in an order-keeping form: one byte below 255, else 255
// and four more.
void appendLength(qsizetype length, QByteArray &key)
{
    if (length < 0xFF) {
        key.append(char(length));
        return;
    }
    key.append(char(0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        key.append(char((quint64(length) >> shift) & 0xFF));
}

// Each dotted part as its length and its digits: a longer part is a larger one.
void appendNumber(QByteArrayView value, QByteArray &key)
{
    for (;;) {
        const qsizetype dot = value.indexOf('.');
        const QByteArrayView part = dot < 0 ? value : value.first(dot);
        appendLength(part.size(), key);
        key.append(part);
        if (dot < 0)
            break;
        key.append(kNumberPartFollows);
        value = value.sliced(dot + 1);
    }
    key.append(kNumberEnd);
}

// Calls each(number) for each number of the stem in turn, and text(start,
// end, afterNumber) for the text before each and after the last.
template<typename Text, typename Number> void forEachPiece(QStringView stem, Text text, Number each)
{
    qsizetype textStart = 0;
    bool afterNumber = false;
    for (qsizetype at = 0; at < stem.size();) {
        const std::optional<WrittenNumber> number = numberAt(stem, at);
        if (!number) {
            // Past the whole run: where its start is no number, none of its
            // later characters starts one.
            const bool numeral = isChineseNumeral(stem[at]);
            ++at;
            while (numeral && at < stem.size() && isChineseNumeral(stem[at]))
                ++at;
            continue;
        }
        text(textStart, at, afterNumber);
        each(*number);
        textStart = at = number->end;
        afterNumber = true;
    }
    text(textStart, stem.size(), afterNumber);
}

QStringView stemOf(QStringView name)
{
    const qsizetype dot = extensionDot(name);
    return dot >= 0 ? name.first(dot) : name;
}

UCollator *openCollator(const QByteArray &localeId, UColAttributeValue strength,
                        UColAttributeValue alternate)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(localeId.constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_SUCCESS(status)) {
        ucol_setAttribute(collator, UCOL_STRENGTH, strength, &status);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, alternate, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    }
    if (U_FAILURE(status)) {
        ucol_close(collator);
        throw std::bad_alloc();
    }
    return collator;
}

// The collation key of text appended to key, without its closing zero byte,
// which no other byte of a collation key is.
void appendCollationKey(const UCollator *collator, QStringView text, QByteArray &key)
{
    // A file name is far shorter than this; a longer text is cut, not refused.
    const auto length = int32_t(std::min<qsizetype>(text.size(), INT32_MAX / 4));
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    const qsizetype start = key.size();
    qsizetype room = qsizetype(length) * 3 + 16;
    for (;;) {
        key.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(collator, units, length,
                            reinterpret_cast<uint8_t *>(key.data() + start), int32_t(room));
        if (needed <= 0)
            throw std::bad_alloc();
        if (needed <= room) {
            key.resize(start + needed - 1);
            return;
        }
        room = needed;
    }
}

QByteArray collationLocale(QByteArrayView name)
{
    const QByteArray base = localeBaseName(name);
    return base == "C" || base == "POSIX" ? QByteArray() : base;
}

// How each number of the stem is written, for step 3: its form and its
// leading zeros, in an order bytes keep.
QByteArray writtenForms(QStringView stem)
{
    QByteArray forms;
    forEachPiece(
        stem, [](qsizetype, qsizetype, bool) {},
        [&forms](const WrittenNumber &number) {
            forms.append(char(number.form));
            for (int shift = 24; shift >= 0; shift -= 8)
                forms.append(char((quint32(number.leadingZeros) >> shift) & 0xFF));
        });
    return forms;
}

} // namespace

struct NaturalOrder::Collators {
    explicit Collators(const QByteArray &localeId)
        : loose(openCollator(localeId, UCOL_SECONDARY, UCOL_SHIFTED))
        , strict(openCollator(localeId, UCOL_TERTIARY, UCOL_NON_IGNORABLE))
    {
    }
    ~Collators()
    {
        ucol_close(loose);
        ucol_close(strict);
    }
    Collators(const Collators &) = delete;
    Collators &operator=(const Collators &) = delete;

    // Case, width, spaces and punctuation aside: steps 1 and 2.
    UCollator *loose;
    // All of them counted: step 4.
    UCollator *strict;
};

NaturalOrder::NaturalOrder()
    : m_collators(std::make_unique<Collators>(collationLocale(userLocaleName("LC_COLLATE"))))
{
}

NaturalOrder::NaturalOrder(const QString &localeName)
    : m_collators(std::make_unique<Collators>(collationLocale(localeName.toLatin1())))
{
}

NaturalOrder::~NaturalOrder() = default;

void NaturalOrder::appendSortKey(QStringView name, QByteArray &key) const
{
    const QStringView stem = stemOf(name);
    forEachPiece(
        stem,
        [&](qsizetype start, qsizetype end, bool afterNumber) {
            const QStringView piece = stem.sliced(start, end - start);
            key.append(rankOf(piece, afterNumber));
            appendCollationKey(m_collators->loose, piece, key);
            key.append(kTextEnd);
            key.append(end == stem.size() ? kNamesEnd : kNumberFollows);
        },
        [&key](const WrittenNumber &number) { appendNumber(number.value, key); });
    if (stem.size() < name.size())
        appendCollationKey(m_collators->loose, name.sliced(stem.size() + 1), key);
}

QByteArray NaturalOrder::sortKey(QStringView name) const
{
    QByteArray key;
    appendSortKey(name, key);
    return key;
}

int NaturalOrder::compareEqualKeys(QStringView a, QStringView b) const
{
    if (a == b)
        return 0;
    if (const int result = compareBytes(writtenForms(stemOf(a)), writtenForms(stemOf(b))))
        return result;
    const auto length = [](QStringView text) {
        return int32_t(std::min<qsizetype>(text.size(), INT32_MAX));
    };
    const UCollationResult collated =
        ucol_strcoll(m_collators->strict, reinterpret_cast<const UChar *>(a.utf16()), length(a),
                     reinterpret_cast<const UChar *>(b.utf16()), length(b));
    if (collated != UCOL_EQUAL)
        return collated == UCOL_LESS ? -1 : 1;
    return sign(a.compare(b));
}

int NaturalOrder::compare(QStringView a, QStringView b) const
{
    if (const int result = compareBytes(sortKey(a), sortKey(b)))
        return result;
    return compareEqualKeys(a, b);
}

QList<int> NaturalOrder::positionsInOrder(qsizetype count,
                                          const std::function<QStringView(qsizetype)> &nameAt,
                                          bool descending) const
{
    // All keys in one block with an end each, not an allocation per name:
    // a list of a million names costs about its names' bytes here.
    QByteArray keys;
    QList<quint32> ends(count);
    for (qsizetype i = 0; i < count; ++i) {
        appendSortKey(nameAt(i), keys);
        if (keys.size() > qsizetype(UINT32_MAX))
            throw std::bad_alloc();
        ends[i] = quint32(keys.size());
    }
    keys.squeeze();
    const auto keyAt = [&](int i) {
        const qsizetype start = i == 0 ? 0 : ends[i - 1];
        return QByteArrayView(keys.constData() + start, ends[i] - start);
    };
    QList<int> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    // Equal names keep their order by their positions, either way: a stable
    // sort without the stable sort's buffer.
    std::sort(positions.begin(), positions.end(), [&](int x, int y) {
        int result = compareBytes(keyAt(x), keyAt(y));
        if (result == 0)
            result = compareEqualKeys(nameAt(x), nameAt(y));
        if (result == 0)
            return x < y;
        return descending ? result > 0 : result < 0;
    });
    return positions;
}

QList<int> NaturalOrder::positionsInOrder(const QStringList &names, bool descending) const
{
    return positionsInOrder(
        names.size(), [&names](qsizetype i) { return QStringView(names[i]); }, descending);
}

void sortByFileName(QStringList &paths, const NaturalOrder &order)
{
    const QList<int> positions = order.positionsInOrder(
        paths.size(),
        [&paths](qsizetype i) {
            const QString &path = paths[i];
            return QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
        },
        false);
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const int position : positions)
        sorted.append(std::move(paths[position]));
    paths = std::move(sorted);
}

void sortByFileName(QList<FileRow> &rows, const NaturalOrder &order)
{
    QList<int> positions = order.positionsInOrder(
        rows.size(), [&rows](qsizetype i) { return QStringView(rows.at(i).fileName); });
    // Each cycle of the permutation in turn; a done place is marked -1.
    for (qsizetype start = 0; start < rows.size(); ++start) {
        if (positions[start] < 0)
            continue;
        FileRow first = std::move(rows[start]);
        qsizetype at = start;
        for (;;) {
            const qsizetype from = positions[at];
            positions[at] = -1;
            if (from == start) {
                rows[at] = std::move(first);
                break;
            }
            rows[at] = std::move(rows[from]);
            at = from;
        }
    }
}
