/*
 * Turns UTF-8 text into XML character data by copying runs of bytes as they are and acting only on
 * the bytes kStops marks: & < > become references, forbidden controls and U+FFFE or U+FFFF are
 * dropped, and tabs are kept. A stop finder, either the scalar one or a vector kernel chosen once
 * by fastestWay, skips ahead to a candidate stop, and a byte-at-a-time loop then finds the real
 * one. writeXml shares that loop between the text and line writers. Each way pairs its stop finder
 * with a paragraph loop compiled from XmlParagraphsKernel.h in its own namespace. firstVisible
 * uses the same class table to find where a line's text begins.
 */
#include "merge/book/XmlText.h"

#include "merge/base/SimdDispatch.h"
#include "merge/base/SimdVectors.h"
#include "merge/text/Codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// What a byte of UTF-8 text asks for.
enum ByteClass : unsigned char {
    Plain,   // copied
    Blank,   // copied, and counts as no text
    Escaped, // & < >
    Dropped, // a control XML forbids
    Ef,      // may start U+FFFE or U+FFFF (EF BF BE, EF BF BF)
    E3,      // may start U+3000 (E3 80 80)
};

// A byte not set below stays Plain, the zero value. That covers every byte from 0x80 up except EF
// and E3, so other multibyte characters are copied as they come.
constexpr std::array<ByteClass, 256> kClasses = [] {
    std::array<ByteClass, 256> classes{};
    // Every C0 control starts as Dropped. Tab is then made Blank, while LF and CR stay Dropped, so
    // code that cares about breaks tests for them before acting on the class.
    for (int byte = 0; byte < 0x20; ++byte)
        classes[byte] = Dropped;
    classes['\t'] = Blank;
    classes[' '] = Blank;
    // Line breaks never reach here but in titles, where they are dropped too.
    classes['&'] = Escaped;
    classes['<'] = Escaped;
    classes['>'] = Escaped;
    classes[0xEF] = Ef;
    classes[0xE3] = E3;
    return classes;
}();

// The bytes writeXmlText stops at; a tab too, which it keeps.
constexpr std::array<bool, 256> kStops = [] {
    // Only Escaped, Dropped and Ef bytes stop the copy; Blank and E3 bytes are copied like Plain
    // ones. A tab stops the byte loop too, so control goes back to findStop's blocks instead of
    // the byte loop scanning on alone.
    std::array<bool, 256> stops{};
    for (int byte = 0; byte < 256; ++byte) {
        const ByteClass c = kClasses[std::size_t(byte)];
        stops[std::size_t(byte)] = c == Escaped || c == Dropped || c == Ef;
    }
    stops['\t'] = true;
    return stops;
}();

// True for EF BF BE and EF BF BF only: masking the third byte's low bit folds both into BE. Fewer
// than three bytes before end is never a match.
bool isNonCharacter(const char *p, const char *end)
{
    return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF
           && static_cast<unsigned char>(p[1]) == 0xBF
           && (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE; // 1011111_
}

// Writes the reference that stands for c where c is & < or >, nothing for
// any other byte (a control XML forbids); returns where out ends.
inline char *writeEscaped(unsigned char c, char *out)
{
    switch (c) {
    case '&':
        return std::copy_n("&amp;", 5, out);
    case '<':
        return std::copy_n("&lt;", 4, out);
    case '>':
        return std::copy_n("&gt;", 4, out);
    // This is how a Dropped byte, or a line break in writeXmlText, vanishes: the caller steps past
    // it and nothing is written.
    default:
        return out;
    }
}

// The scalar way has no block search: it returns p at once and leaves the whole scan to writeXml's
// byte loop.
const char *findStopScalar(const char *p, const char *, const char *)
{
    return p;
}

namespace scalar {
// No blocks: the loop after it looks at every byte.
inline const char *copyToStop(const char *p, const char *, const char *, char *&)
{
    return p;
}
#include "merge/book/XmlParagraphsKernel.h"
} // namespace scalar

#if defined(TXTMERGE_HAVE_X86_KERNELS)

// The kernel once for each instruction set it is written for.
#define TXTMERGE_KERNEL "merge/book/XmlTextKernel.h"
#include "merge/base/SimdKernelCopies.h"
#undef TXTMERGE_KERNEL

#endif

// Listed fastest first, each with the instruction set it needs; fastestWay and isSupportedWay both
// read this table.
constexpr std::array<WayNeeds<XmlScan>, 4> xmlScans = {{
    {XmlScan::Avx512, InstructionSet::Avx512bw},
    {XmlScan::Avx2, InstructionSet::Avx2},
    {XmlScan::Sse2, InstructionSet::Sse2},
    {XmlScan::Scalar, InstructionSet::Baseline},
}};

using StopFinder = const char *(*)(const char *, const char *, const char *);
using ParagraphWriter = XmlParagraphs (*)(char *, const char *, QByteArrayView, const char *,
                                          qsizetype,
                                          const std::array<std::uint64_t, 0x10000 / 64> &,
                                          LineLook);

// A way's functions.
struct XmlWay {
    StopFinder findStop;
    ParagraphWriter writeParagraphs;
};

// Without the x86 kernels, each vector case falls through to the scalar way, which writes the same
// bytes.
XmlWay xmlWay(XmlScan scan)
{
    switch (scan) {
#if defined(TXTMERGE_HAVE_X86_KERNELS)
    case XmlScan::Avx512:
        return {avx512::findStop, avx512::writeParagraphs};
    case XmlScan::Avx2:
        return {avx2::findStop, avx2::writeParagraphs};
    case XmlScan::Sse2:
        return {sse2::findStop, sse2::writeParagraphs};
#else
    case XmlScan::Avx512:
    case XmlScan::Avx2:
    case XmlScan::Sse2:
#endif
    case XmlScan::Scalar:
        break;
    }
    return {findStopScalar, scalar::writeParagraphs};
}

const XmlWay &fastestXmlWay()
{
    // Chosen on the first call and kept in a function-local static, whose initialisation C++ makes
    // thread-safe.
    static const XmlWay fastest = xmlWay(fastestWay(xmlScans));
    return fastest;
}

// writeXmlText, or, with atBreak, writeXmlLine.
char *writeXml(char *out, QByteArrayView text, const char *readable, StopFinder findStop,
               const char **atBreak)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    if (!readable || readable < end)
        readable = end;
    const char *run = p; // the start of bytes copied as they are
    for (;;) {
        // findStop may stop short where blocks cannot be read whole; the loop below then looks at
        // each byte up to the next stop or end.
        p = findStop(p, end, readable);
        while (p < end && !kStops[static_cast<unsigned char>(*p)])
            ++p;
        if (p == end)
            break;
        const auto c = static_cast<unsigned char>(*p);
        // A kept tab stays in the run and is copied with it later.
        if (c == '\t') {
            ++p;
            continue;
        }
        if (c == 0xEF) {
            // An EF that does not start U+FFFE or U+FFFF begins another three-byte character,
            // which stays in the run. p skips all three bytes, as the text is well-formed.
            if (!isNonCharacter(p, end)) {
                p += 3;
                continue;
            }
            // Flushes the run before the noncharacter, then starts the next run after its three
            // bytes, so the noncharacter is never written.
            std::memcpy(out, run, std::size_t(p - run));
            out += p - run;
            p += 3;
            run = p;
            continue;
        }
        // Every other stop is & < >, a control or a line break; the run before it goes out first.
        std::memcpy(out, run, std::size_t(p - run));
        out += p - run;
        // For writeXmlLine, a CR or LF ends the line unwritten. Without atBreak, breaks go to
        // writeEscaped, which writes nothing for them.
        if (atBreak && (c == '\n' || c == '\r')) {
            *atBreak = p;
            return out;
        }
        out = writeEscaped(c, out);
        run = ++p;
    }
    // The last run, up to end, goes out whole, and out + (end - run) is where it ends.
    std::memcpy(out, run, std::size_t(end - run));
    if (atBreak)
        *atBreak = end;
    return out + (end - run);
}

} // namespace

bool isSupported(XmlScan scan)
{
    return isSupportedWay(xmlScans, scan);
}

char *writeXmlText(char *out, QByteArrayView text, const char *readable, XmlScan scan)
{
    return writeXml(out, text, readable, xmlWay(scan).findStop, nullptr);
}

char *writeXmlText(char *out, QByteArrayView text, const char *readable)
{
    return writeXml(out, text, readable, fastestXmlWay().findStop, nullptr);
}

char *writeXmlLine(char *out, QByteArrayView text, const char *readable, const char **lineEnd)
{
    return writeXml(out, text, readable, fastestXmlWay().findStop, lineEnd);
}

char *writeXmlLine(char *out, QByteArrayView text, const char *readable, XmlScan scan,
                   const char **lineEnd)
{
    return writeXml(out, text, readable, xmlWay(scan).findStop, lineEnd);
}

XmlParagraphs writeXmlParagraphs(char *out, const char *outLimit, QByteArrayView text,
                                 const char *readable, qsizetype sliceBytes,
                                 const std::array<std::uint64_t, 0x10000 / 64> &lookCloser,
                                 LineLook needsLook)
{
    return fastestXmlWay().writeParagraphs(out, outLimit, text, readable, sliceBytes, lookCloser,
                                           needsLook);
}

XmlParagraphs writeXmlParagraphs(char *out, const char *outLimit, QByteArrayView text,
                                 const char *readable, qsizetype sliceBytes,
                                 const std::array<std::uint64_t, 0x10000 / 64> &lookCloser,
                                 LineLook needsLook, XmlScan scan)
{
    return xmlWay(scan).writeParagraphs(out, outLimit, text, readable, sliceBytes, lookCloser,
                                        needsLook);
}

const char *firstVisible(QByteArrayView text)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        // Plain and Escaped bytes are text, blanks and forbidden controls are passed over, and a
        // break ends the search. EF and E3 count as text unless they start a noncharacter or
        // U+3000, which are passed whole. Example: for E3 80 80 41 the result points at the 41.
        switch (kClasses[static_cast<unsigned char>(*p)]) {
        case Plain:
        case Escaped:
            return p;
        case Blank:
            ++p;
            continue;
        case Dropped:
            if (*p == '\n' || *p == '\r')
                return p;
            ++p;
            continue;
        case Ef:
            if (!isNonCharacter(p, end))
                return p;
            p += 3;
            continue;
        case E3:
            // An E3 that is not followed by 80 80 starts some other character, which is text.
            if (!(end - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80
                  && static_cast<unsigned char>(p[2]) == 0x80))
                return p;
            p += 3;
            continue;
        }
    }
    return end;
}

bool hasVisibleText(QByteArrayView text)
{
    const char *const visible = firstVisible(text);
    // A break or the end means the line holds only blanks and dropped characters.
    return visible != text.end() && *visible != '\n' && *visible != '\r';
}

bool appendXmlText(QByteArray &out, QByteArrayView text)
{
    const qsizetype before = out.size();
    // Grows out for the worst case, five bytes per input byte as for &amp;, then shrinks it to
    // what was written. A null readable means nothing past text is read.
    out.resize(before + 5 * text.size());
    out.resize(writeXmlText(out.data() + before, text, nullptr) - out.constData());
    return hasVisibleText(text);
}

QByteArray xmlText(QStringView text)
{
    const QByteArray utf8 = Codec::forEncoding(Encoding::Utf8).encode(text);
    QByteArray out;
    appendXmlText(out, utf8);
    // writeXmlText leaves double quotes as they are, so they are replaced here, which lets the
    // result stand in a double-quoted attribute value too.
    return out.replace("\"", "&quot;");
}
