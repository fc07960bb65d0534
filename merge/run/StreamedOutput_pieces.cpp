#include "merge/run/StreamedOutput.h"

#include "merge/dedup/TextPieces.h"
#include "merge/disk/InputFile.h"
#include "merge/text/CodePageIdentity.h"
#include "merge/text/Codec.h"
#include "merge/text/CrLfLines.h"
#include "merge/text/Utf8Validation.h"

#include <algorithm>

// StreamedOutput's files too big to hold, read a piece at a time.

namespace {

char16_t unitAt(QByteArrayView bytes, qsizetype i, UnitLayout layout)
{
    if (layout == UnitLayout::Byte)
        return uchar(bytes[i]);
    const uchar a = uchar(bytes[2 * i]), b = uchar(bytes[2 * i + 1]);
    return layout == UnitLayout::Utf16Be ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
}

// The bytes of text up to just after its last line break whose whole break
// is known (a CR as the last unit may yet have its LF in the next piece); 0
// when there is none. Units before from are known to hold no break.
qsizetype wholeLines(QByteArrayView bytes, UnitLayout layout, qsizetype from)
{
    const qsizetype unit = layout == UnitLayout::Byte ? 1 : 2;
    const qsizetype units = bytes.size() / unit;
    for (qsizetype i = units - 1; i >= from / unit; --i) {
        const char16_t c = unitAt(bytes, i, layout);
        if (c == u'\n')
            return (i + 1) * unit;
        if (c == u'\r' && i + 1 < units)
            return (unitAt(bytes, i + 1, layout) == u'\n' ? i + 2 : i + 1) * unit;
    }
    return 0;
}

bool containsNul(QByteArrayView bytes, UnitLayout layout)
{
    if (layout == UnitLayout::Byte)
        return bytes.contains('\0');
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return true;
    }
    return false;
}

} // namespace

bool StreamedOutput::appendInPieces(const QString &path, const Codec &input,
                                    qsizetype *invalidBytes, PhaseWatch *taken)
{
    const auto file = std::make_shared<const InputFile>(path);
    qint64 rest = 0;
    // Bytes that are the output's own are copied, as far as they are (as
    // shapeOf tells for a whole file); UTF-7's are never seen to be so a
    // piece at a time.
    const bool same = readsAlike(input) && m_codec.encoding() != Encoding::Utf7
                      && (layout(m_codec) != UnitLayout::Byte
                          || m_codec.encoding() == Encoding::Utf8 || m_identity);
    if (same && !copyWhileUnchanged(file, taken, rest))
        return false;
    if (rest < 0)
        return true;
    // Converted from the first line on that is not the output's bytes: the
    // lines before it were copied as converting them would have written them.
    qint64 read = 0;
    qint64 counted = 0;
    return readTextInPieces(
        *file, rest, input, std::size_t(m_pieceBytes), read,
        [&](QStringView text) {
            if (taken)
                taken->advance(std::size_t(read - counted));
            counted = read;
            return appendLines(text);
        },
        invalidBytes);
}

bool StreamedOutput::copyWhileUnchanged(const std::shared_ptr<const InputFile> &file,
                                        PhaseWatch *taken, qint64 &rest)
{
    const UnitLayout units = layout(m_codec);
    const bool utf8 = m_codec.encoding() == Encoding::Utf8;
    QByteArray bytes;
    file->readAt(0, m_codec.bom().size(), bytes);
    qint64 offset = !bytes.isEmpty() && bytes == m_codec.bom() ? bytes.size() : 0;
    bytes.resize(0);
    qsizetype scanned = 0;
    qint64 counted = 0;
    for (;;) {
        const qsizetype got = file->readAt(offset + bytes.size(), m_pieceBytes, bytes);
        const bool atEnd = got == 0;
        // A UTF-16 decoder drops an odd last byte.
        const qsizetype whole = !atEnd                      ? wholeLines(bytes, units, scanned)
                                : units == UnitLayout::Byte ? bytes.size()
                                                            : bytes.size() / 2 * 2;
        if (whole == 0 && !atEnd) {
            // A line longer than a piece: read on.
            scanned = std::max<qsizetype>(bytes.size() - 2, 0) / 2 * 2;
            continue;
        }
        const QByteArrayView lines = QByteArrayView(bytes).first(whole);
        // A line break ends any ill-formed part, and a character of a code
        // page is never cut by one (no trail byte is below 40), so the rest
        // converts alone.
        const bool unchanged = utf8                        ? isWellFormedUtf8(lines)
                               : units == UnitLayout::Byte ? m_identity->roundTrips(lines)
                                                           : true;
        if (!unchanged) {
            rest = offset;
            return true;
        }
        const bool nul = containsNul(lines, units);
        if (!nul && m_file.copiesInKernel() && isCrLfClean(lines, units)) {
            m_file.copyFrom(file, offset, whole);
        } else {
            bool stopped = false;
            forEachCrLfPiece(lines, units, [&](QByteArrayView piece) {
                if (!stopped)
                    stopped = !writePieces(&bytes, piece);
            });
            if (stopped)
                return false;
        }
        // Counted once copied: what is converted instead is read again.
        if (taken)
            taken->advance(std::size_t(offset + whole - counted));
        counted = offset + whole;
        if (nul || atEnd) {
            rest = -1;
            return true;
        }
        if (stopRequested())
            return false;
        offset += whole;
        bytes.remove(0, whole);
        scanned = 0;
    }
}
