#include "merge/dedup/Collation.h"

#include "merge/base/Exceptions.h"
#include "merge/text/UserLocale.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

#include <algorithm>
#include <iterator>

#include <climits>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

const UChar *icuText(QStringView text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

int32_t icuLength(QStringView text)
{
    // ICU counts in 32 bits; a longer single line is beyond what fits in memory
    // twice anyway.
    if (text.size() > INT32_MAX)
        throw EOutOfMemory();
    return static_cast<int32_t>(text.size());
}

// Only what picks a locale's order: language, script and territory. A
// variant or keyword from outside could change what is equal ("en_US_POSIX"
// tells capitals from small letters; "en-u-ka-shifted" ignores spaces).
QByteArray languageScriptTerritory(const QByteArray &id)
{
    UErrorCode status = U_ZERO_ERROR;
    char icuId[ULOC_FULLNAME_CAPACITY] = {};
    if (id.contains('-')) {
        // A BCP 47 tag such as "en-u-ka-shifted".
        uloc_forLanguageTag(id.constData(), icuId, int32_t(sizeof icuId), nullptr, &status);
    } else {
        qstrncpy(icuId, id.constData(), sizeof icuId);
    }
    char language[ULOC_LANG_CAPACITY] = {};
    char script[ULOC_SCRIPT_CAPACITY] = {};
    char territory[ULOC_COUNTRY_CAPACITY] = {};
    uloc_getLanguage(icuId, language, int32_t(sizeof language), &status);
    uloc_getScript(icuId, script, int32_t(sizeof script), &status);
    uloc_getCountry(icuId, territory, int32_t(sizeof territory), &status);
    if (U_FAILURE(status) || !*language)
        return {};
    // Through pointers: a whole array would be taken with its zero bytes.
    QByteArray result(static_cast<const char *>(language));
    for (const char *part :
         {static_cast<const char *>(script), static_cast<const char *>(territory)}) {
        if (*part)
            result += '_' + QByteArray(part);
    }
    return result;
}

} // namespace

Collation::Collation(const QByteArray &localeId)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(localeId.constData(), &status);
    if (U_FAILURE(status)) {
        // An unknown locale already falls back inside ICU; a failure here means
        // the collation data could not be loaded at all.
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
        if (U_FAILURE(status))
            throw std::bad_alloc();
    }
    // What counts as equal is ours, whatever the locale's data or the id's
    // keywords would set: Thai, for one, ignores spaces and punctuation, and
    // "en-u-kc-true" would tell letter case apart. The locale chooses only the
    // order (normalization stays as the locale has it: it changes no
    // equality of the text we are given).
    const std::pair<UColAttribute, UColAttributeValue> equality[] = {
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
        {UCOL_CASE_LEVEL, UCOL_OFF},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
    };
    for (const auto &[attribute, value] : equality)
        ucol_setAttribute(m_collator, attribute, value, &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        throw std::bad_alloc();
    }
}

Collation::Collation(const Collation &other)
    : m_ignoresAsciiCase(other.m_ignoresAsciiCase)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_clone(other.m_collator, &status);
    if (U_FAILURE(status))
        throw std::bad_alloc();
}

Collation::~Collation()
{
    ucol_close(m_collator);
}

QByteArray Collation::userLocaleId()
{
    QByteArray value = localeBaseName(userLocaleName("LC_COLLATE"));
    if (value == "C" || value == "POSIX")
        value.clear();
    return languageScriptTerritory(value);
}

Collation Collation::forUserLocale()
{
    return Collation(userLocaleId());
}

qsizetype Collation::sortKey(QStringView line, quint8 *dest, qsizetype capacity) const
{
    const int32_t cap = capacity > INT32_MAX ? INT32_MAX : static_cast<int32_t>(capacity);
    const int32_t length = ucol_getSortKey(m_collator, icuText(line), icuLength(line), dest, cap);
    if (length <= 0)
        throw EOutOfMemory();
    return length;
}

bool Collation::ignoresAsciiCase() const
{
    if (!m_ignoresAsciiCase)
        m_ignoresAsciiCase = asksIcuWhetherItIgnoresAsciiCase();
    return *m_ignoresAsciiCase;
}

bool Collation::asksIcuWhetherItIgnoresAsciiCase() const
{
    for (char16_t capital = u'A'; capital <= u'Z'; ++capital) {
        const char16_t small = capital + 0x20;
        if (ucol_strcoll(m_collator, &capital, 1, &small, 1) != UCOL_EQUAL)
            return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    USet *contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(m_collator, contractions, nullptr, true, &status);
    bool asciiContraction = false;
    const int32_t items = U_SUCCESS(status) ? uset_getItemCount(contractions) : 0;
    for (int32_t i = 0; i < items && !asciiContraction; ++i) {
        UChar32 start = 0, end = 0;
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, i, &start, &end, text,
                                            int32_t(std::size(text)), &itemStatus);
        if (U_FAILURE(itemStatus)) {
            // Too long to look at: assume the worst.
            asciiContraction = true;
        } else if (length > 0) {
            asciiContraction = std::all_of(text, text + length, [](UChar c) { return c < 0x80; });
        }
    }
    uset_close(contractions);
    return U_SUCCESS(status) && !asciiContraction;
}

int Collation::compare(QStringView a, QStringView b) const
{
    return ucol_strcoll(m_collator, icuText(a), icuLength(a), icuText(b), icuLength(b));
}
