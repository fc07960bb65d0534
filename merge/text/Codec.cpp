/*
 * Maps the user's locale to a Windows ANSI code page, gives each code page its ICU converter name
 * and display name, and builds the codecs that convert between bytes and UTF-16. forEncoding holds
 * the five fixed codecs as function statics. forCodePage sends those five code pages back to
 * forEncoding and otherwise makes one ICU codec per code page, kept in a map under a mutex for the
 * whole run. decode branches on the codec's kind: UTF-16 and UTF-8 use their own routines,
 * converters with a GbkTable go through TextDecoder, and the remaining code pages use
 * IcuConverter. encode always uses TextEncoder, and both run inside translateOutOfMemory.
 */
#include "merge/text/Codec.h"

#include "merge/base/Exceptions.h"
#include "merge/base/OutOfMemory.h"
#include "merge/text/GbkTable.h"
#include "merge/text/IcuConverter.h"
#include "merge/text/TextDecoder.h"
#include "merge/text/TextEncoder.h"
#include "merge/text/UserLocale.h"
#include "merge/text/Utf.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

// One row of localeCodePages: a null territory matches any territory, while "" matches only a
// locale name with an empty territory part.
struct LocaleCodePage {
    const char *language;
    const char *territory; // nullptr: any territory
    int codePage;
};

// Windows' ANSI code page for each locale; first match wins.
const LocaleCodePage localeCodePages[] = {
    {"zh", "CN", 936},     {"zh", "SG", 936},     {"zh", "", 936},       {"zh", "TW", 950},
    {"zh", "HK", 950},     {"zh", "MO", 950},     {"ja", nullptr, 932},  {"ko", nullptr, 949},
    {"th", nullptr, 874},  {"vi", nullptr, 1258}, {"cs", nullptr, 1250}, {"hu", nullptr, 1250},
    {"pl", nullptr, 1250}, {"ro", nullptr, 1250}, {"hr", nullptr, 1250}, {"sk", nullptr, 1250},
    {"sl", nullptr, 1250}, {"sq", nullptr, 1250}, {"bs", nullptr, 1250}, {"ru", nullptr, 1251},
    {"uk", nullptr, 1251}, {"be", nullptr, 1251}, {"bg", nullptr, 1251}, {"mk", nullptr, 1251},
    {"sr", nullptr, 1251}, {"kk", nullptr, 1251}, {"el", nullptr, 1253}, {"tr", nullptr, 1254},
    {"az", nullptr, 1254}, {"he", nullptr, 1255}, {"ar", nullptr, 1256}, {"fa", nullptr, 1256},
    {"ur", nullptr, 1256}, {"et", nullptr, 1257}, {"lt", nullptr, 1257}, {"lv", nullptr, 1257},
};

} // namespace

int ansiCodePage()
{
    const QByteArray locale = localeBaseName(userLocaleName("LC_CTYPE"));
    const QByteArrayView name = locale;
    // The name is split at its first underscore, so "pt_BR" gives language "pt" and territory
    // "BR"; with no underscore the territory is empty.
    const qsizetype underscore = name.indexOf('_');
    const QByteArrayView language = underscore >= 0 ? name.first(underscore) : name;
    const QByteArrayView territory =
        underscore >= 0 ? name.sliced(underscore + 1) : QByteArrayView("");
    // Rows are tried in order and compared without case: "zh" passes "CN" and "SG" and stops at
    // the "" row with 936, while "zh_TW" reaches 950.
    for (const LocaleCodePage &entry : localeCodePages) {
        if (language.compare(entry.language, Qt::CaseInsensitive) != 0)
            continue;
        if (!entry.territory || territory.compare(entry.territory, Qt::CaseInsensitive) == 0)
            return entry.codePage;
    }
    // No row matched, as for "pt_BR" or "zh_XX", so the result is 1252.
    return 1252;
}

const char *icuConverterName(int codePage)
{
    switch (codePage) {
    case 936:
        return "windows-936";
    case 54936:
        return "gb18030";
    case 950:
        return "windows-950";
    case 932:
        return "windows-932";
    case 51932:
        return "EUC-JP";
    case 949:
        return "windows-949";
    case 874:
        return "windows-874";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    default:
        // 1252 itself and any code page not listed above land here.
        return "windows-1252";
    }
}

QString codePageDisplayName(int codePage)
{
    switch (codePage) {
    case 936:
        return QStringLiteral("GBK");
    case 54936:
        return QStringLiteral("GB18030");
    case 950:
        return QStringLiteral("Big5");
    case 932:
        return QStringLiteral("Shift_JIS");
    case 51932:
        return QStringLiteral("EUC-JP");
    case 949:
        return QStringLiteral("EUC-KR");
    case 1200:
        return QStringLiteral("UTF-16LE");
    case 1201:
        return QStringLiteral("UTF-16BE");
    case 20127:
        return QStringLiteral("ASCII");
    case 65001:
        return QStringLiteral("UTF-8");
    case 65000:
        return QStringLiteral("UTF-7");
    default:
        // Any other code page is shown by number, so 1251 gives "Windows-1251".
        return QStringLiteral("Windows-%1").arg(codePage);
    }
}

Codec::Codec(Encoding encoding, int codePage, Kind kind, const char *icuName,
             const char *icuSubstitute)
    : m_encoding(encoding)
    , m_codePage(codePage)
    , m_kind(kind)
    , m_icuName(icuName)
    , m_icuSubstitute(icuSubstitute)
{
}

const Codec &Codec::forEncoding(Encoding encoding)
{
    // Function statics are built on the first call, and the language makes that first build
    // thread-safe; only the two ICU codecs carry a converter name.
    static const Codec unicode(Encoding::Unicode, 1200, Kind::Utf16Le);
    static const Codec unicodeBigEndian(Encoding::UnicodeBigEndian, 1201, Kind::Utf16Be);
    static const Codec ascii(Encoding::Ascii, 20127, Kind::Icu, "US-ASCII", "?");
    static const Codec utf8(Encoding::Utf8, 65001, Kind::Utf8);
    static const Codec utf7(Encoding::Utf7, 65000, Kind::Icu, "UTF-7");
    switch (encoding) {
    case Encoding::Unicode:
        return unicode;
    case Encoding::UnicodeBigEndian:
        return unicodeBigEndian;
    case Encoding::Ascii:
        return ascii;
    case Encoding::Utf8:
        return utf8;
    case Encoding::Utf7:
        return utf7;
    case Encoding::Ansi:
        break;
    }
    // ANSI is resolved anew on every call, so a change to the locale variables picks a different
    // cached code-page codec.
    return forCodePage(ansiCodePage());
}

const Codec &Codec::forCodePage(int codePage)
{
    // These code pages are sent back to forEncoding so that each one has exactly one codec object.
    switch (codePage) {
    case 1200:
        return forEncoding(Encoding::Unicode);
    case 1201:
        return forEncoding(Encoding::UnicodeBigEndian);
    case 20127:
        return forEncoding(Encoding::Ascii);
    case 65001:
        return forEncoding(Encoding::Utf8);
    case 65000:
        return forEncoding(Encoding::Utf7);
    default:
        break;
    }
    // The map owns each codec through unique_ptr, so a returned reference stays valid as the map
    // grows; entries are never erased. Plain new is used because the constructor is private to
    // Codec.
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const Codec>> ansiCodecs;
    const std::lock_guard lock(mutex);
    // operator[] inserts an empty pointer on the first request for a code page, and the codec is
    // filled in below while the lock is still held.
    std::unique_ptr<const Codec> &codec = ansiCodecs[codePage];
    if (!codec)
        codec.reset(
            new Codec(Encoding::Ansi, codePage, Kind::Icu, icuConverterName(codePage), "?"));
    return *codec;
}

QString Codec::displayName() const
{
    return codePageDisplayName(m_codePage);
}

QByteArrayView Codec::bom() const
{
    switch (m_kind) {
    case Kind::Utf16Le:
        return QByteArrayView("\xFF\xFE", 2);
    case Kind::Utf16Be:
        return QByteArrayView("\xFE\xFF", 2);
    case Kind::Utf8:
        return QByteArrayView("\xEF\xBB\xBF", 3);
    case Kind::Icu:
        break;
    }
    // ICU code pages, including UTF-7 and ASCII, have no mark.
    return QByteArrayView("", 0);
}

QByteArrayView Codec::withoutMark(QByteArrayView fileBytes) const
{
    const QByteArrayView mark = bom();
    // Only an exact prefix equal to this codec's own mark is removed; with an empty mark the bytes
    // are returned unchanged.
    return !mark.isEmpty() && fileBytes.startsWith(mark) ? fileBytes.sliced(mark.size())
                                                         : fileBytes;
}

QString Codec::decodeFile(QByteArrayView fileBytes, const QString &path,
                          qsizetype *invalidBytes) const
{
    return namingFileInEncodingErrors(
        path, [&]() { return decode(withoutMark(fileBytes), invalidBytes); });
}

QString Codec::decode(QByteArrayView bytes, qsizetype *invalidBytes) const
{
    // The count is zeroed first because the UTF-16 paths never set it.
    if (invalidBytes)
        *invalidBytes = 0;
    return translateOutOfMemory([&]() {
        switch (m_kind) {
        case Kind::Utf16Le:
            return decodeUtf16(bytes, false);
        case Kind::Utf16Be:
            return decodeUtf16(bytes, true);
        case Kind::Utf8:
            return decodeUtf8(bytes, invalidBytes);
        case Kind::Icu:
            break;
        }
        if (GbkTable::forConverter(m_icuName)) {
            // GBK's table reads the bulk of the text, as for a file in pieces.
            TextDecoder decoder(*this);
            QString text;
            decoder.decode(bytes, text);
            const qsizetype invalid = decoder.finish(text);
            if (invalidBytes)
                *invalidBytes = invalid;
            // Spare capacity is released only when it exceeds a quarter of the size: 1,000
            // characters in a capacity of 1,300 leave 300 spare, which is more than 250, so the
            // string is squeezed.
            if (text.capacity() - text.size() > text.size() / 4)
                text.squeeze();
            return text;
        }
        // Each call builds its own converter, so codecs carry no conversion state between calls.
        IcuConverter converter(m_icuName, m_icuSubstitute);
        QString text = converter.decode(bytes);
        if (invalidBytes)
            *invalidBytes = converter.replacedBytes();
        return text;
    });
}

QByteArray Codec::encode(QStringView text) const
{
    return translateOutOfMemory([&]() {
        QByteArray bytes;
        TextEncoder encoder(*this);
        encoder.encode(text, bytes);
        // finish comes after encode, the same two-step order in which TextDecoder is used above.
        encoder.finish(bytes);
        return bytes;
    });
}
