#include "merge/files/NaturalOrder.h"

#include "merge/files/ChineseNumerals.h"
#include "merge/text/UserLocale.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <numeric>

namespace {

enum NumberKind : quint8 { AsciiDigits, FullWidthDigits, ChineseNumber };

// One piece of a name without its extension: text and numbers take turns,
// text first and last (either may be empty), so that two names have text
// against text and numbers against numbers at each place.
struct Piece {
    QByteArray text;   // a text piece's sort key
    QByteArray digits; // a number's value, decimal, no leading zeros
    NumberKind kind = AsciiDigits;
    int zeros = 0;
};

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const int common =
        std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
    if (common != 0)
        return common;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compareNumbers(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return std::memcmp(a.constData(), b.constData(), std::size_t(a.size()));
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int digitOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return c.unicode() - 0xFF10;
    return -1;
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

bool startsWithWord(QStringView name, QStringView word)
{
    if (!name.startsWith(word, Qt::CaseInsensitive))
        return false;
    return name.size() == word.size() || !name[word.size()].isLetter();
}

bool isFrontMatter(QStringView name)
{
    static constexpr const char16_t *chapters[] = {u"序章", u"序言", u"序幕", u"序曲", u"楔子",
                                                   u"引子", u"前言", u"引言", u"自序"};
    static constexpr const char16_t *words[] = {u"序", u"prologue", u"preface", u"foreword"};
    for (const char16_t *chapter : chapters) {
        if (name.startsWith(QStringView(chapter)))
            return true;
    }
    for (const char16_t *word : words) {
        if (startsWithWord(name, QStringView(word)))
            return true;
    }
    return false;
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

QByteArray sortKey(const UCollator *collator, QStringView text)
{
    // A file name is far shorter than this; a longer text is cut, not refused.
    const auto length = int32_t(std::min<qsizetype>(text.size(), INT32_MAX / 4));
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    QByteArray key(qsizetype(length) * 3 + 16, Qt::Uninitialized);
    int32_t needed = ucol_getSortKey(collator, units, length,
                                     reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    if (needed > key.size()) {
        key.resize(needed);
        needed = ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t *>(key.data()),
                                 int32_t(key.size()));
    }
    if (needed <= 0)
        throw std::bad_alloc();
    // Without the closing zero byte, which no other byte of a key is.
    key.resize(needed - 1);
    return key;
}

QByteArray collationLocale(QByteArrayView name)
{
    const QByteArray base = localeBaseName(name);
    return base == "C" || base == "POSIX" ? QByteArray() : base;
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

    // Case, width, spaces and punctuation aside: steps 2 and 3.
    UCollator *loose;
    // All of them counted: step 5.
    UCollator *strict;
};

struct NaturalOrder::Key {
    bool frontMatter = false;
    QList<Piece> pieces;
    QByteArray extension;
    QByteArray whole;
    QString name;
};

namespace {

int compareKeys(const NaturalOrder::Key &a, const NaturalOrder::Key &b)
{
    if (a.frontMatter != b.frontMatter)
        return a.frontMatter ? -1 : 1;
    const qsizetype common = std::min(a.pieces.size(), b.pieces.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Piece &x = a.pieces[i];
        const Piece &y = b.pieces[i];
        const int result =
            i % 2 == 0 ? compareBytes(x.text, y.text) : compareNumbers(x.digits, y.digits);
        if (result != 0)
            return sign(result);
    }
    if (a.pieces.size() != b.pieces.size())
        return a.pieces.size() < b.pieces.size() ? -1 : 1;
    if (const int result = compareBytes(a.extension, b.extension))
        return sign(result);
    for (qsizetype i = 1; i < common; i += 2) {
        const Piece &x = a.pieces[i];
        const Piece &y = b.pieces[i];
        if (x.kind != y.kind)
            return x.kind < y.kind ? -1 : 1;
        if (x.zeros != y.zeros)
            return x.zeros < y.zeros ? -1 : 1;
    }
    if (const int result = compareBytes(a.whole, b.whole))
        return sign(result);
    return sign(QStringView(a.name).compare(QStringView(b.name)));
}

} // namespace

NaturalOrder::NaturalOrder()
    : m_collators(std::make_unique<Collators>(collationLocale(userLocaleName("LC_COLLATE"))))
{
}

NaturalOrder::NaturalOrder(const QString &localeName)
    : m_collators(std::make_unique<Collators>(collationLocale(localeName.toLatin1())))
{
}

NaturalOrder::~NaturalOrder() = default;

NaturalOrder::Key NaturalOrder::keyOf(QStringView name) const
{
    Key key;
    key.name = name.toString();
    key.frontMatter = isFrontMatter(name);
    key.whole = sortKey(m_collators->strict, name);
    const qsizetype dot = extensionDot(name);
    if (dot >= 0) {
        key.extension = sortKey(m_collators->loose, name.sliced(dot + 1));
        name = name.first(dot);
    }

    qsizetype textStart = 0;
    const auto addNumber = [&](qsizetype start, qsizetype end, Piece number) {
        key.pieces.append(
            Piece{sortKey(m_collators->loose, name.sliced(textStart, start - textStart)),
                  {},
                  AsciiDigits,
                  0});
        key.pieces.append(std::move(number));
        textStart = end;
    };
    for (qsizetype i = 0; i < name.size();) {
        qsizetype end = i;
        if (digitOf(name[i]) >= 0) {
            Piece number;
            while (end < name.size() && digitOf(name[end]) >= 0) {
                if (name[end].unicode() >= 0xFF10)
                    number.kind = FullWidthDigits;
                const char digit = char('0' + digitOf(name[end]));
                if (digit == '0' && number.digits.isEmpty())
                    ++number.zeros;
                else
                    number.digits.append(digit);
                ++end;
            }
            if (number.digits.isEmpty()) {
                number.digits = "0";
                --number.zeros;
            }
            addNumber(i, end, std::move(number));
        } else if (isChineseNumeral(name[i])) {
            while (end < name.size() && isChineseNumeral(name[end]))
                ++end;
            const bool chapterForm = (i > 0 && (name[i - 1] == u'第' || name[i - 1] == u'卷'))
                                     || (end < name.size() && isChapterCounter(name[end]));
            if (chapterForm) {
                Piece number;
                number.kind = ChineseNumber;
                number.digits = chineseNumeralValue(name.sliced(i, end - i), number.zeros);
                addNumber(i, end, std::move(number));
            }
        } else {
            ++end;
        }
        i = end;
    }
    key.pieces.append(
        Piece{sortKey(m_collators->loose, name.sliced(textStart)), {}, AsciiDigits, 0});
    return key;
}

int NaturalOrder::compare(QStringView a, QStringView b) const
{
    return compareKeys(keyOf(a), keyOf(b));
}

QList<int> NaturalOrder::positionsInOrder(const QStringList &names, bool descending) const
{
    QList<Key> keys;
    keys.reserve(names.size());
    for (const QString &name : names)
        keys.append(keyOf(name));
    QList<int> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](int x, int y) {
        const int result = compareKeys(keys[x], keys[y]);
        return descending ? result > 0 : result < 0;
    });
    return positions;
}

void sortByFileName(QStringList &paths, const NaturalOrder &order)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QString &path : std::as_const(paths))
        names.append(path.mid(path.lastIndexOf(u'/') + 1));
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const int position : order.positionsInOrder(names))
        sorted.append(paths[position]);
    paths = std::move(sorted);
}
