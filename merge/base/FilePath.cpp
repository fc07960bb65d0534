#include "merge/base/FilePath.h"

#include <QUrl>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80; // 10______
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence at the start of bytes (its
// value to c), or 0 when there is none: the ranges of the Unicode standard's
// table of well-formed byte sequences, so no overlong form, no surrogate and
// nothing above U+10FFFF.
qsizetype wellFormedSequence(const unsigned char *bytes, qsizetype size, char32_t &c)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (size < length || bytes[1] < low || bytes[1] > high)
        return 0;
    char32_t value = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    c = value;
    return length;
}

} // namespace

QByteArray pathBytes(QStringView path)
{
    QByteArray out;
    out.reserve(path.size() + path.size() / 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (isHighSurrogate(c) && i + 1 < path.size() && isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, path[i + 1].unicode()));
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out.append(char(c - kEscapeBase));
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

QString pathFromBytes(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t c = 0;
        const qsizetype length = wellFormedSequence(data + i, bytes.size() - i, c);
        if (length == 0) {
            // One byte at a time: what follows a bad byte may start a good sequence.
            out.append(QChar(char16_t(kEscapeBase + data[i])));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        i += length;
    }
    return out;
}

QString displayName(QStringView path)
{
    QString out = path.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (isHighSurrogate(c) && i + 1 < out.size() && isLowSurrogate(out[i + 1].unicode()))
            ++i;
        else if (isHighSurrogate(c) || isLowSurrogate(c))
            out[i] = QChar(char16_t(kReplacement));
    }
    return out;
}

QString messageName(QStringView path)
{
    constexpr qsizetype kKept = 120; // at each end
    const QString name = displayName(path);
    if (name.size() <= 2 * kKept + 1)
        return name;
    // Never half of a surrogate pair at either cut.
    qsizetype head = kKept;
    if (name[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = name.size() - kKept;
    if (name[tail].isLowSurrogate())
        ++tail;
    return name.left(head) + QChar(char16_t(0x2026)) + name.mid(tail);
}

QString listedName(QStringView path)
{
    constexpr char16_t controlPictures = 0x2400; // U+2400 SYMBOL FOR NULL
    constexpr char16_t deletePicture = 0x2421;
    constexpr char16_t newlinePicture = 0x2424;
    QString out = displayName(path);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(controlPictures + u));
        else if (u == 0x7F)
            c = QChar(deletePicture);
        else if (u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QChar(newlinePicture);
    }
    return out;
}

QUrl fileUrl(QStringView path)
{
    const QByteArray encoded = pathBytes(path).toPercentEncoding("/");
    // Without the two slashes, a relative path's first part would be a host.
    const QByteArray prefix =
        encoded.startsWith('/') ? QByteArrayLiteral("file://") : QByteArrayLiteral("file:");
    return QUrl::fromEncoded(prefix + encoded, QUrl::StrictMode);
}

QString pathOfFileUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    // Percent-encoded, the path still holds the bytes the sender gave; decoded
    // by QUrl, bytes that are not UTF-8 would already be U+FFFD.
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // As QUrl::toLocalFile: a host names a share, "//host/path".
    if (!url.host().isEmpty())
        bytes.prepend(QByteArrayLiteral("//") + url.host(QUrl::FullyEncoded).toLatin1());
    return pathFromBytes(bytes);
}
