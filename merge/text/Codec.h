#pragma once

#include "merge/text/Encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// One of the six text encodings: its byte-order mark and its conversions
// between bytes and UTF-16. Codecs hold no state and live for the whole run;
// callers keep references and never free them.
class Codec {
public:
    // "ANSI" is the code page of the user's locale at the time of the call, so
    // the environment is read on every call; one codec per code page is kept.
    static const Codec &forEncoding(Encoding encoding);
    // The codec that reads a Windows code page: 1200, 1201, 20127, 65001 and
    // 65000 give the codecs above; any other code page of icuConverterName
    // gives a code-page codec of its own (a file in Big5 read on a GBK
    // system), which counts as "ANSI" and is the ANSI codec when the locale's
    // code page is that one. Kept for the whole run, like the others.
    static const Codec &forCodePage(int codePage);

    Codec(const Codec &) = delete;
    Codec &operator=(const Codec &) = delete;

    Encoding encoding() const { return m_encoding; }
    // The code page behind the codec: 1200, 1201, 20127, 65001, 65000 or the
    // ANSI code page.
    int codePage() const { return m_codePage; }
    QByteArrayView bom() const;
    // What a user calls the code page: "GBK", "Big5", "UTF-16LE"...
    QString displayName() const;

    // Decodes bytes that follow the mark (the caller skips it), however many.
    // UTF-8 gives U+FFFD for each maximal ill-formed subpart. UTF-16
    // passes unpaired surrogates through and drops an odd last byte. The code
    // pages give U+FFFD for bytes that do not decode; UTF-7 takes any ASCII
    // character outside a base64 run as itself. Bad input is no failure:
    // only ICU failing in itself throws (EEncodingError, naming no file).
    // invalidBytes, when given, gets how many bytes were not text: each
    // byte that became U+FFFD (UTF-16 has none).
    QString decode(QByteArrayView bytes, qsizetype *invalidBytes = nullptr) const;

    // A file's bytes without this codec's mark at their very start; only the
    // codec's own mark counts (EF BB BF read as ANSI stays text).
    QByteArrayView withoutMark(QByteArrayView fileBytes) const;
    // A whole file's text: the mark skipped, the rest decoded; a failure of
    // ICU names path. What every reader of a file calls.
    QString decodeFile(QByteArrayView fileBytes, const QString &path,
                       qsizetype *invalidBytes = nullptr) const;

    // Encodes text without a mark, however long. A character the code page
    // cannot hold becomes "?" (U+FFFD in UTF-8 for an unpaired surrogate);
    // fails as decode does.
    QByteArray encode(QStringView text) const;

private:
    friend class TextEncoder;
    friend class TextDecoder;
    enum class Kind { Utf16Le, Utf16Be, Utf8, Icu };

    Codec(Encoding encoding, int codePage, Kind kind, const char *icuName = nullptr,
          const char *icuSubstitute = nullptr);

    Encoding m_encoding;
    int m_codePage;
    Kind m_kind;
    const char *m_icuName;       // for Kind::Icu
    const char *m_icuSubstitute; // for Kind::Icu; nullptr keeps ICU's own
};

// The Windows ANSI code page that stands for the user's locale, from
// LC_ALL, else LC_CTYPE, else LANG; 1252 when none of them names a locale
// with a code page of its own.
int ansiCodePage();

// The ICU converter name for an ANSI code page of ansiCodePage(), or for one
// of the code pages a file can be found to be in (54936 GB18030, 51932
// EUC-JP); anything else gives windows-1252.
const char *icuConverterName(int codePage);

// What a user calls a code page of icuConverterName or of the six codecs.
QString codePageDisplayName(int codePage);
