#include "merge/text/CrLfWriting.h"

#include "merge/text/CrLfMasks.h"
#include "merge/text/Utf8Validation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// A copy of this many bytes is a few vector moves, whatever part of it is
// wanted: writing past what is wanted is cheaper than a copy of any length.
constexpr qsizetype kSpan = 64;

// 10______ continues a character; any other byte starts one.
bool startsCharacter(char c)
{
    return (std::uint8_t(c) & 0xC0) != 0x80;
}

// Checks a text for well-formed UTF-8 in pieces as it is read, each piece
// cut where a character starts, so that the pieces are all well-formed
// exactly when the whole text is.
class Utf8InPieces {
public:
    explicit Utf8InPieces(QByteArrayView text)
        : m_text(text)
    {
    }

    // Checks the bytes before end, or the few of them that may begin a
    // character cut by end wait for the next piece. Four continuation bytes
    // in a row are never well-formed, so a cut no more than three bytes back
    // is enough: where none is found, the next piece starts with a
    // continuation byte and fails.
    bool checkUpTo(qsizetype end)
    {
        qsizetype cut = end;
        if (end < m_text.size()) {
            while (cut > m_checked && cut > end - 3 && !startsCharacter(m_text[cut]))
                --cut;
        }
        if (cut <= m_checked)
            return true;
        const bool wellFormed = isWellFormedUtf8(m_text.sliced(m_checked, cut - m_checked));
        m_checked = cut;
        return wellFormed;
    }

private:
    QByteArrayView m_text;
    qsizetype m_checked = 0;
};

// The bytes of the lines, gathered in out. Until the first change the text
// is only read: the bytes so far are copied at once when it comes.
class LineWriter {
public:
    LineWriter(QByteArrayView text, char *out)
        : m_p(text.data())
        , m_n(text.size())
        , m_out(out)
        , m_at(out)
    {
    }

    bool writing() const { return m_writing; }
    qsizetype size() const { return m_at - m_out; }

    // The text up to end as it is; end is at most kSpan past the last end
    // once writing.
    void copyTo(qsizetype end)
    {
        if (!m_writing) {
            std::memcpy(m_at, m_p, std::size_t(end));
            m_at += end;
            m_writing = true;
        } else if (m_done + kSpan <= m_n) {
            std::memcpy(m_at, m_p + m_done, kSpan);
            m_at += end - m_done;
        } else {
            std::memcpy(m_at, m_p + m_done, std::size_t(end - m_done));
            m_at += end - m_done;
        }
        m_done = end;
    }

    void add(char c) { *m_at++ = c; }

    // The fixes of the block of 64 bytes from base on, and the rest of it,
    // once writing, where the bytes go on for a span past the block: every
    // copy is a span, and which break a fix adds is chosen without a branch.
    void fixBlock(qsizetype base, std::uint64_t fixes, std::uint64_t loneLf)
    {
        char *at = m_at;
        qsizetype done = m_done;
        while (fixes) {
            const int k = std::countr_zero(fixes);
            fixes &= fixes - 1;
            // A lone LF gets CR before it, a lone CR gets LF after it.
            const qsizetype lf = qsizetype(loneLf >> k & 1);
            const qsizetype end = base + k + 1 - lf;
            std::memcpy(at, m_p + done, kSpan);
            at += end - done;
            *at++ = char('\n' + lf * ('\r' - '\n'));
            done = end;
        }
        std::memcpy(at, m_p + done, kSpan);
        m_at = at + (base + 64 - done);
        m_done = base + 64;
    }

private:
    const char *m_p;
    qsizetype m_n;
    char *m_out;
    char *m_at;
    qsizetype m_done = 0; // text before this is in out, once writing
    bool m_writing = false;
};

} // namespace

qsizetype crLfRoom(qsizetype size)
{
    // Each byte a lone break, a last line without one, and a span's overrun.
    return 2 * size + 2 + kSpan;
}

CrLfWritten writeCrLfLines(QByteArrayView text, bool checkUtf8, char *out)
{
    return writeCrLfLines(text, checkUtf8, out, fastestBreakScan());
}

// The same walk over the blocks as forEachCrLfPiece's.
CrLfWritten writeCrLfLines(QByteArrayView text, bool checkUtf8, char *out, BreakScan scan)
{
    const char *p = text.data();
    const qsizetype n = text.size();
    Utf8InPieces utf8(text);
    LineWriter lines(text, out);
    // A line that the end of the text or a NUL cuts off still counts.
    const auto endAt = [&](qsizetype end) -> CrLfWritten {
        if (checkUtf8 && !utf8.checkUpTo(n))
            return {false, false, 0};
        const bool cutOff = end > 0 && p[end - 1] != '\r' && p[end - 1] != '\n';
        if (!lines.writing() && end == n && !cutOff)
            return {true, true, 0};
        lines.copyTo(end);
        if (cutOff) {
            lines.add('\r');
            lines.add('\n');
        }
        return {true, false, lines.size()};
    };

    CrLfWritten ended;
    const bool whole = forEachBlockOfBreaks(
        n,
        [&](qsizetype start, BlockMasks *masks) -> qsizetype {
            const qsizetype blocks = byteBatchMasks(p, start, n, scan, masks);
            if (checkUtf8 && !utf8.checkUpTo(std::min(n, start + 64 * kBlocksPerBatch))) {
                ended = {false, false, 0};
                return -1;
            }
            return blocks;
        },
        [&](qsizetype i) { return p[i] == '\n'; },
        [&](qsizetype base, const LoneBreaks &lone) {
            std::uint64_t fixes = lone.lf | lone.cr;
            if (lines.writing() && !lone.nul && base + 128 <= n) {
                lines.fixBlock(base, fixes, lone.lf);
                return true;
            }
            if (lone.nul)
                fixes &= (std::uint64_t(1) << std::countr_zero(lone.nul)) - 1;
            while (fixes) {
                const int k = std::countr_zero(fixes);
                fixes &= fixes - 1;
                const qsizetype i = base + k;
                if (lone.lf >> k & 1) {
                    lines.copyTo(i);
                    lines.add('\r');
                } else {
                    lines.copyTo(i + 1);
                    lines.add('\n');
                }
            }
            if (lone.nul) {
                ended = endAt(base + std::countr_zero(lone.nul));
                return false;
            }
            if (lines.writing())
                lines.copyTo(std::min(n, base + 64));
            return true;
        });
    if (!whole)
        return ended;
    return endAt(n);
}
