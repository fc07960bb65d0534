#pragma once

#include <QtGlobal>

#include <cstddef>

class LineList;

// Grows the merged list by half again whenever it is full, so that merging
// tens of thousands of files, or appending name and five-space lines one by
// one, never reallocates the whole list once per file or line. Once some
// files are in, a list that must grow gets room for all files at the rate so
// far: a thousand similar chapter files then move the list once while it is
// small, not a dozen times, each a pause of the window late in a long run.
// Room that is never written costs no memory, but it is kept within the
// machine's memory.
class ListRoom {
public:
    explicit ListRoom(LineList &lines);

    // Files already merged, not counting the one being added, of how many.
    void setFilesDone(qsizetype done, qsizetype count);
    // Room for moreLines more lines of moreChars characters in all.
    void ensure(qsizetype moreLines, qsizetype moreChars);

private:
    qsizetype grown(qsizetype needed, qsizetype reserved, std::size_t itemSize) const;

    LineList &m_lines;
    qsizetype m_reservedLines = 0;
    qsizetype m_reservedChars = 0;
    qsizetype m_filesDone = 0;
    qsizetype m_fileCount = 0;
    double m_ceiling = 0;
};
