#pragma once

#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class LineList;
class PhaseWatch;

// A line's hash under a seed, of its text as it stands, or, for a line of
// ASCII characters alone when asciiCaseFolds, with its capitals made small.
// Equal hashes are checked by comparing the lines, so the hash needs only to
// spread well; the seed, drawn anew for each run, keeps anyone from choosing
// lines that collide.
struct LineHash {
    quint64 value;
    bool folded; // the line is ASCII alone and its case was left out
};
LineHash lineHash(QStringView line, bool asciiCaseFolds, quint64 seed);

// The most slots looked at for one line. A line that finds neither its equal
// nor a free slot in as many is kept without being entered; the sort that
// follows groups it with its equals all the same.
inline constexpr std::size_t kMaxProbes = 32;

// What the search for identical lines cost: each slot looked at is a probe.
struct IdenticalLineStats {
    std::size_t probes = 0;
    std::size_t keptUnchecked = 0; // lines that gave up after kMaxProbes
};

// The first line of each set of lines with identical text, in list order,
// and perhaps a few more lines that repeat one of those (kMaxProbes). When
// asciiCaseFolds (the collation tells ASCII letters apart only by more than
// their case), lines of ASCII characters alone that differ only in case are
// one set too. Never more than kMaxProbes slots and line comparisons for a
// line, whatever the lines. With a watch, counts the lines done there and
// ends early, with only some of the lines, when it says stop.
std::vector<quint32> firstOfEachText(const LineList &lines, bool asciiCaseFolds, quint64 seed,
                                     IdenticalLineStats *stats = nullptr,
                                     PhaseWatch *watch = nullptr);
