#include "console/LocaleText.h"

#include <QString>

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {

// The character set of the locale the environment names, as iconv names it;
// empty for UTF-8 and for the sets that are ASCII by default.
QByteArray localeCharacterSet()
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return {};
    QByteArray set(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    if (set.compare("UTF-8", Qt::CaseInsensitive) == 0 || set == "ANSI_X3.4-1968")
        return {};
    return set;
}

class Converter {
public:
    explicit Converter(const QByteArray &to)
        : m_handle(::iconv_open(to.constData(), "UTF-8"))
    {
    }
    ~Converter()
    {
        if (valid())
            ::iconv_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_handle != iconv_t(-1); }

    // utf8 converted, each character the set lacks as "?".
    QByteArray convert(QByteArray utf8) const
    {
        QByteArray result;
        char *in = utf8.data();
        std::size_t inLeft = std::size_t(utf8.size());
        char buffer[4096];
        while (inLeft > 0) {
            char *out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = ::iconv(m_handle, &in, &inLeft, &out, &outLeft);
            result.append(buffer, out - buffer);
            if (done != std::size_t(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: one character the set lacks, passed over
            // whole (a lead byte and its continuation bytes).
            result.append('?');
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
        appendFinalShift(result);
        return result;
    }

private:
    // A stateful set (ISO-2022) ends in its initial state.
    void appendFinalShift(QByteArray &result) const
    {
        char buffer[64];
        char *out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (::iconv(m_handle, nullptr, nullptr, &out, &outLeft) != std::size_t(-1))
            result.append(buffer, out - buffer);
    }

    iconv_t m_handle;
};

} // namespace

QByteArray inLocaleEncoding(const QString &text)
{
    // Looked up once: a verbose run prints a line for each of thousands of files.
    static const QByteArray set = localeCharacterSet();
    if (set.isEmpty())
        return text.toUtf8();
    const Converter converter(set);
    return converter.valid() ? converter.convert(text.toUtf8()) : text.toUtf8();
}

void printText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = inLocaleEncoding(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
