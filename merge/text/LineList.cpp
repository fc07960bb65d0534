#include "merge/text/LineList.h"

#include "merge/base/OutOfMemory.h"
#include "merge/text/CrLfLines.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace {

// Steps over the break at position (CR, LF or CR LF); false at NUL or end.
bool skipBreak(const char16_t *text, qsizetype size, qsizetype &position)
{
    if (position == size || text[position] == 0)
        return false;
    if (text[position] == u'\r') {
        ++position;
        if (position < size && text[position] == u'\n')
            ++position;
    } else {
        ++position;
    }
    return true;
}

// Room for extra more offsets, growing geometrically: an exact reserve on
// every append would copy all offsets each time.
void growForMore(std::vector<qsizetype> &ends, std::size_t extra)
{
    if (ends.capacity() - ends.size() < extra)
        ends.reserve(std::max(ends.size() + extra, 2 * ends.capacity()));
}

} // namespace

void LineList::append(QStringView line)
{
    translateOutOfMemory([&]() {
        growForMore(m_ends, 1);
        m_text.append(line);
        m_ends.push_back(m_text.size());
    });
}

void LineList::append(const LineList &other)
{
    translateOutOfMemory([&]() {
        const qsizetype base = m_text.size();
        const std::size_t lines = other.m_ends.size();
        growForMore(m_ends, lines);
        // Sharing the other buffer costs nothing, unless room was reserved here.
        if (m_text.capacity() == 0)
            m_text = other.m_text;
        else
            m_text.append(other.m_text);
        for (std::size_t i = 0; i < lines; ++i)
            m_ends.push_back(base + other.m_ends[i]);
    });
}

void LineList::clear()
{
    m_text = QString();
    m_ends = std::vector<qsizetype>();
}

void LineList::reserve(qsizetype lines, qsizetype chars)
{
    translateOutOfMemory([&]() {
        m_ends.reserve(std::size_t(lines));
        m_text.reserve(chars);
    });
}

std::vector<qsizetype> LineList::identityOrder() const
{
    return translateOutOfMemory([&]() {
        std::vector<qsizetype> order(m_ends.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        return order;
    });
}

void LineList::keepOnly(std::span<const qsizetype> indices)
{
    translateOutOfMemory([&]() {
        qsizetype chars = 0;
        for (const qsizetype i : indices)
            chars += at(i).size();
        QString text(chars, Qt::Uninitialized);
        std::vector<qsizetype> ends;
        ends.reserve(indices.size());
        char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
        char16_t *d = begin;
        for (const qsizetype i : indices) {
            const QStringView line = at(i);
            d = std::copy(line.utf16(), line.utf16() + line.size(), d);
            ends.push_back(d - begin);
        }
        m_text = std::move(text);
        m_ends = std::move(ends);
    });
}

// Copies the lines of source to destination without their breaks, appending
// each line's end (counted from base) to ends; destination may be source
// itself, as lines only ever move towards the start. Returns the characters
// written.
qsizetype LineList::splitInto(const char16_t *source, qsizetype size, char16_t *destination,
                              qsizetype base, std::vector<qsizetype> &ends)
{
    const BreakFinder findBreak = breakFinder();
    qsizetype position = 0;
    qsizetype written = 0;
    do {
        if (position == size || source[position] == 0)
            break;
        const qsizetype start = position;
        position = findBreak(source, position, size);
        if (source + start != destination + written)
            std::copy(source + start, source + position, destination + written);
        written += position - start;
        growForMore(ends, 1);
        ends.push_back(base + written);
    } while (skipBreak(source, size, position));
    return written;
}

void splitIntoLines(QStringView text, LineList &out)
{
    translateOutOfMemory([&]() {
        QString &buffer = out.m_text;
        const qsizetype base = buffer.size();
        if (buffer.capacity() - base < text.size())
            buffer.reserve(std::max(base + text.size(), 2 * buffer.capacity()));
        buffer.resize(base + text.size());
        const qsizetype written = LineList::splitInto(
            text.utf16(), text.size(), reinterpret_cast<char16_t *>(buffer.data()) + base, base,
            out.m_ends);
        buffer.resize(base + written);
    });
}
