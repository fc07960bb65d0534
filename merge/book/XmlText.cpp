#include "merge/book/XmlText.h"

#include "merge/text/Codec.h"

#include <array>

namespace {

// What a byte of UTF-8 text asks for.
enum ByteClass : unsigned char {
    Plain,   // copied
    Blank,   // copied, and counts as no text
    Escaped, // & < > "
    Dropped, // a control XML forbids
    Ef,      // may start U+FFFE or U+FFFF (EF BF BE, EF BF BF)
    E3,      // may start U+3000 (E3 80 80)
};

constexpr std::array<ByteClass, 256> kClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (int byte = 0; byte < 0x20; ++byte)
        classes[byte] = Dropped;
    classes['\t'] = Blank;
    classes[' '] = Blank;
    // Line breaks never reach here but in titles, where they are dropped too.
    classes['&'] = Escaped;
    classes['<'] = Escaped;
    classes['>'] = Escaped;
    classes['"'] = Escaped;
    classes[0xEF] = Ef;
    classes[0xE3] = E3;
    return classes;
}();

} // namespace

bool appendXmlText(QByteArray &out, QByteArrayView text)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    const char *run = p; // the start of bytes copied as they are
    bool visible = false;
    while (p < end) {
        // Most bytes of a text are plain, the bytes of a character past its
        // first too: passed over in a loop of their own.
        if (kClasses[static_cast<unsigned char>(*p)] == Plain) {
            visible = true;
            do
                ++p;
            while (p < end && kClasses[static_cast<unsigned char>(*p)] == Plain);
            continue;
        }
        const auto c = static_cast<unsigned char>(*p);
        switch (kClasses[c]) {
        case Plain:
            continue;
        case Blank:
            ++p;
            continue;
        case Escaped:
            out.append(run, p - run);
            if (c == '&')
                out.append("&amp;");
            else if (c == '<')
                out.append("&lt;");
            else if (c == '>')
                out.append("&gt;");
            else
                out.append('"');
            visible = true;
            run = ++p;
            continue;
        case Dropped:
            out.append(run, p - run);
            run = ++p;
            continue;
        case Ef:
            if (end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF
                && (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE) { // 1011111_
                out.append(run, p - run);
                p += 3;
                run = p;
                continue;
            }
            visible = true;
            p += 3;
            continue;
        case E3:
            if (!(end - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80
                  && static_cast<unsigned char>(p[2]) == 0x80))
                visible = true;
            p += 3;
            continue;
        }
    }
    out.append(run, end - run);
    return visible;
}

QByteArray xmlText(QStringView text)
{
    const QByteArray utf8 = Codec::forEncoding(Encoding::Utf8).encode(text);
    QByteArray out;
    out.reserve(utf8.size());
    appendXmlText(out, utf8);
    return out.replace("\"", "&quot;");
}
