#include "merge/text/CrLfLines.h"
#include "merge/text/CrLfWriting.h"
#include "merge/text/LineList.h"
#include "merge/text/Utf8Validation.h"
#include "support/QtPrinters.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// What splitting the text into lines and writing each followed by CR LF
// gives; the units are taken as they are, one byte or one UTF-16 unit each.
QByteArray viaLines(const QByteArray &text, UnitLayout layout)
{
    QString units;
    if (layout == UnitLayout::Byte) {
        units = QString::fromLatin1(text);
    } else {
        for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
            const auto a = std::uint8_t(text[i]), b = std::uint8_t(text[i + 1]);
            units +=
                QChar(layout == UnitLayout::Utf16Le ? char16_t(a | b << 8) : char16_t(a << 8 | b));
        }
    }
    LineList lines;
    splitIntoLines(units, lines);
    QString joined;
    for (const QStringView line : lines)
        joined += line + u"\r\n";
    if (layout == UnitLayout::Byte)
        return joined.toLatin1();
    QByteArray out;
    for (const QChar c : std::as_const(joined)) {
        const char16_t u = c.unicode();
        const char high = char(u >> 8), low = char(u & 0xFF);
        out += layout == UnitLayout::Utf16Le ? QByteArray{low, high} : QByteArray{high, low};
    }
    return out;
}

// The text in the layout: each char one unit.
QByteArray laidOut(const QByteArray &ascii, UnitLayout layout)
{
    if (layout == UnitLayout::Byte)
        return ascii;
    QByteArray out;
    for (const char c : ascii)
        out += layout == UnitLayout::Utf16Le ? QByteArray{c, 0} : QByteArray{0, c};
    return out;
}

// The one-pass writer gives the pieces' bytes, writing nothing for a clean
// text, and finds the text well-formed UTF-8 exactly when it is.
void expectWrittenAsPieces(const QByteArray &text, BreakScan scan)
{
    QByteArray pieces;
    forEachCrLfPiece(text, UnitLayout::Byte, scan,
                     [&pieces](QByteArrayView piece) { pieces += piece; });
    const bool wellFormed = isWellFormedUtf8(text, Utf8Check::Scalar);
    for (const bool checkUtf8 : {false, true}) {
        QByteArray out(crLfRoom(text.size()), Qt::Uninitialized);
        const CrLfWritten written = writeCrLfLines(text, checkUtf8, out.data(), scan);
        const std::string where = (checkUtf8 ? "checked: " : "") + text.toHex(' ').toStdString();
        ASSERT_EQ(written.wellFormed, wellFormed || !checkUtf8) << where;
        if (!written.wellFormed)
            continue;
        ASSERT_EQ(written.clean, pieces == text) << where;
        if (!written.clean) {
            ASSERT_EQ(out.first(written.size), pieces) << where;
        }
    }
}

// The way being tested gives the lines' bytes, and calls the text clean
// exactly when those are the text itself.
void expectPiecesAsLines(const QByteArray &text, UnitLayout layout, BreakScan scan)
{
    const QByteArray expected = viaLines(text, layout);
    QByteArray out;
    forEachCrLfPiece(text, layout, scan, [&out](QByteArrayView piece) { out += piece; });
    ASSERT_EQ(out, expected) << "layout " << int(layout) << ": " << text.toHex(' ').toStdString();
    ASSERT_EQ(isCrLfClean(text, layout, scan), expected == text)
        << "layout " << int(layout) << ": " << text.toHex(' ').toStdString();
    if (layout == UnitLayout::Byte)
        expectWrittenAsPieces(text, scan);
}

// Each way is its own case, named after it; one this processor lacks skips.
class CrLfPieces : public testing::TestWithParam<BreakScan> {
protected:
    void SetUp() override
    {
        if (!isSupported(GetParam()))
            GTEST_SKIP() << "this processor cannot run this way of scanning";
    }
};

// Each run of breaks at the edges of the 64-unit blocks, of the vectors
// within them and of the batches of blocks, in otherwise clean text; and the
// same text cut right after the run.
TEST_P(CrLfPieces, breaksAndNulsAtBlockEdgesGiveTheLinesBytes)
{
    const QByteArray runs[] = {"\n",
                               "\r",
                               "\r\n",
                               "\n\r",
                               "\r\r\n",
                               "\n\n",
                               QByteArray(1, '\0'),
                               QByteArray("\r\0", 2),
                               QByteArray("\n\0", 2),
                               QByteArray("\0\n", 2)};
    QByteArray clean;
    while (clean.size() < 8300)
        clean += "abc\r\ndefghij\r\n";
    for (const UnitLayout layout : {UnitLayout::Byte, UnitLayout::Utf16Le, UnitLayout::Utf16Be}) {
        for (const QByteArray &run : runs) {
            for (const qsizetype edge : {0, 16, 32, 48, 64, 128, 4096, 8192}) {
                for (qsizetype at = std::max<qsizetype>(0, edge - 4); at < edge + 4; ++at) {
                    const QByteArray text = clean.first(edge + 100).insert(at, run);
                    expectPiecesAsLines(laidOut(text, layout), layout, GetParam());
                    expectPiecesAsLines(laidOut(text.first(at + run.size()), layout), layout,
                                        GetParam());
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

TEST_P(CrLfPieces, randomTextsGiveTheLinesBytes)
{
    std::uint64_t state = 7;
    const auto below = [&state](std::uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t((state >> 33) % n);
    };
    for (int round = 0; round < 300; ++round) {
        const UnitLayout layout = UnitLayout(round % 3);
        // Breaks rare or frequent, a NUL now and then; or lines that all end
        // with CR LF, now and then with one flaw.
        const std::uint32_t breakOdds = 2 + below(60);
        const bool crLfLines = round % 2 == 0;
        QByteArray text;
        const std::uint32_t length = below(10000);
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t pick = below(breakOdds * 2);
            if (crLfLines)
                text += pick < 2 ? "\r\n" : QByteArray(1, char('a' + pick % 26));
            else
                text += pick == 0 ? '\r' : pick == 1 ? '\n' : char('a' + pick % 26);
        }
        if (crLfLines && !text.isEmpty() && !text.endsWith("\r\n"))
            text += "\r\n";
        if (below(crLfLines ? 3 : 8) == 0 && !text.isEmpty())
            text[below(std::uint32_t(text.size()))] = "\0\r\nx"[below(4)];
        expectPiecesAsLines(laidOut(text, layout), layout, GetParam());
        if (HasFatalFailure())
            return;
    }
}

// The one-pass writer checks UTF-8 in pieces of its own: a character cut by
// the end of a piece, well-formed or not, and every other flaw there, is
// judged as in one piece. Each line has a lone LF, so that bytes are written
// all the way.
TEST_P(CrLfPieces, writerJudgesUtf8CutAtEveryPieceEdge)
{
    const QByteArray characters[] = {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC3\xA9",
                                     "\xE4\xB8",     "\xF0\x9F\x98",     "\x80\x80\x80\x80",
                                     "\xED\xA0\x80", "\xC0\xAF",         "\xF4\x90\x80\x80"};
    QByteArray lines;
    while (lines.size() < 12300)
        lines += "\xE4\xB8\xAD\xE6\x96\x87 line\n";
    for (const QByteArray &character : characters) {
        for (const qsizetype edge : {4096, 8192, 12288}) {
            for (qsizetype at = edge - 5; at < edge + 2; ++at) {
                QByteArray text = lines.first(at);
                // Where the cut would fall inside a character of the lines.
                while (!text.isEmpty() && (std::uint8_t(text.back()) & 0xC0) == 0x80)
                    text.chop(1);
                if (!text.isEmpty() && std::uint8_t(text.back()) >= 0xC0)
                    text.chop(1);
                text += QByteArray(at - text.size(), 'x') + character + "\nabc\n";
                expectWrittenAsPieces(text, GetParam());
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Each break among units that look like one to a vector (controls at and
// near U+000D, and units whose low byte is CR or LF), at every place of the
// steps of every width, found from every start.
TEST_P(CrLfPieces, utf16BreaksFoundAtEveryStepEdge)
{
    std::u16string text;
    for (int i = 0; i < 160; ++i)
        text += u"a\t\u4E2D\x0B\u0D00\x0C\u0A0D\x0E"[i % 8];
    for (const char16_t brk : {u'\r', u'\n', u'\0'}) {
        for (std::size_t at = 0; at <= text.size(); ++at) {
            std::u16string withBreak = text;
            if (at < text.size())
                withBreak[at] = brk;
            const auto size = qsizetype(withBreak.size());
            for (qsizetype from = 0; from <= std::min<qsizetype>(size, 70); ++from) {
                const auto found =
                    std::find_if(withBreak.begin() + from, withBreak.end(),
                                 [](char16_t c) { return c == 0 || c == u'\r' || c == u'\n'; });
                ASSERT_EQ(breakFinder(GetParam())(withBreak.data(), from, size),
                          found - withBreak.begin())
                    << "break " << int(brk) << " at " << at << " from " << from;
            }
        }
    }
}

std::string wayName(const testing::TestParamInfo<BreakScan> &info)
{
    const char *const names[] = {"Scalar", "Sse2", "Avx2", "Avx512"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, CrLfPieces,
                         testing::Values(BreakScan::Scalar, BreakScan::Sse2, BreakScan::Avx2,
                                         BreakScan::Avx512),
                         wayName);

} // namespace
