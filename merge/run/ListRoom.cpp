/*
 * Reserves room in a LineList before appends, separately for lines and characters, growing each by
 * at least half again. Once files are in, it grows to a projection for all files instead.
 * setFilesDone must come before ensure for each file, so the projection uses the current count.
 */
#include "merge/run/ListRoom.h"

#include "merge/text/LineList.h"

#include <algorithm>
#include <unistd.h>

ListRoom::ListRoom(LineList &lines)
    : m_lines(lines)
{
    const double memory = double(::sysconf(_SC_PHYS_PAGES)) * double(::sysconf(_SC_PAGESIZE));
    // sysconf gives -1 on failure; a ceiling of 0 then makes every projection exceed the limit, so
    // growth stays at half again.
    m_ceiling = memory > 0 ? memory : 0;
}

void ListRoom::setFilesDone(qsizetype done, qsizetype count)
{
    m_filesDone = done;
    m_fileCount = count;
}

void ListRoom::ensure(qsizetype moreLines, qsizetype moreChars)
{
    const qsizetype lines = m_lines.count() + moreLines;
    const qsizetype chars = m_lines.characterCount() + moreChars;
    if (lines <= m_reservedLines && chars <= m_reservedChars)
        return;
    if (lines > m_reservedLines)
        m_reservedLines = grown(lines, m_reservedLines, sizeof(qsizetype));
    if (chars > m_reservedChars)
        m_reservedChars = grown(chars, m_reservedChars, sizeof(char16_t));
    m_lines.reserve(m_reservedLines, m_reservedChars);
}

qsizetype ListRoom::grown(qsizetype needed, qsizetype reserved, std::size_t itemSize) const
{
    qsizetype target = std::max(needed, reserved + reserved / 2);
    // Example: 10 files done of 100, 1,100,000 characters needed, 1,000,000 reserved: 1,100,000 ×
    // 100 / 11 × 1.05 = 10,500,000, used over 1,650,000 when below the limit.
    if (m_filesDone > 0 && m_fileCount > m_filesDone + 1) {
        const double projected =
            double(needed) * double(m_fileCount) / double(m_filesDone + 1) * 1.05;
        const double limit = m_ceiling / double(itemSize) / 2;
        if (projected > double(target) && projected < limit)
            target = qsizetype(projected);
    }
    return target;
}
