#pragma once

#include "merge/files/FileRow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

// Orders file names as a reader orders chapters: numbers by their value,
// front matter first and the author's closing words last, the rest by the
// user's collation.
//
// A name is compared in these steps, each asked only when the ones before
// find the names equal:
//  1. The name without its extension (a last "." followed by up to eight
//     ASCII letters and digits, at least one a letter), taken as text and
//     numbers in turn (numberAt in merge/files/ChapterNumber.h: digits
//     anywhere, "1.5" between 1 and 2, Chinese numerals in the chapter forms
//     "第十一章", "卷三", "番外二", "十回"), so that a volume's number counts
//     before its chapter's: 卷一 第十章 < 卷二 第一章. Numbers compare by
//     value. Each piece of text compares first by the part of the book it
//     names at a word's start (merge/files/BookParts.h: 序言, 楔子, then the
//     chapters, then 尾声, 番外, 后记, 完本感言), then, right after a number,
//     by the part of that item it marks (上 < 中 < 下, 前 < 后: "第一卷（上）"),
//     and then by the locale's collation, ignoring letter case, width, spaces
//     and punctuation, so "Chapter 2" comes before "chapter10" and "Vol.3"
//     equals "Vol 3" here. These ranks hold in every locale.
//  2. The extension, by the same collation.
//  3. How each number is written: ASCII digits, then full-width ones, then
//     Chinese numerals; fewer leading zeros first ("第1章" < "第01章").
//  4. The whole name by the collation with case, width, spaces and
//     punctuation counted, and at last by its UTF-16 code units, so that
//     only the same name compares equal and every sort gives one order.
//
// Steps 1 and 2 are one byte string per name (sortKey), taken once; the
// others are looked at only for names whose keys are equal, which differ only
// in how they are written.
class NaturalOrder {
public:
    // The collation of the user's locale (LC_ALL, else LC_COLLATE, else LANG;
    // "C", "POSIX" or none: the root collation).
    NaturalOrder();
    // The collation of the named locale ("zh_CN", "en_US", ...).
    explicit NaturalOrder(const QString &localeName);
    ~NaturalOrder();
    NaturalOrder(const NaturalOrder &) = delete;
    NaturalOrder &operator=(const NaturalOrder &) = delete;

    // Negative when a comes before b, zero when they are the same name,
    // positive after.
    int compare(QStringView a, QStringView b) const;
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }

    // Steps 1 and 2 as bytes: where two keys differ, the smaller (by bytes,
    // a prefix first) is that of the name that comes first.
    QByteArray sortKey(QStringView name) const;

    // The positions of names in the order they go, each name's key taken
    // once; descending reverses it, names that compare equal keep their order
    // either way.
    QList<int> positionsInOrder(const QStringList &names, bool descending = false) const;
    // The same for count names that nameAt gives by position, for a caller
    // whose names lie inside paths or rows and would cost a copy each.
    QList<int> positionsInOrder(qsizetype count,
                                const std::function<QStringView(qsizetype)> &nameAt,
                                bool descending = false) const;

private:
    void appendSortKey(QStringView name, QByteArray &key) const;
    int compareEqualKeys(QStringView a, QStringView b) const;

    struct Collators;
    std::unique_ptr<Collators> m_collators;
};

// The paths by the natural order of their file names (the part after the
// last "/"); paths of equal names keep their order.
void sortByFileName(QStringList &paths, const NaturalOrder &order);
// The rows by the natural order of their names, moved in place: a list of a
// million rows is not held twice.
void sortByFileName(QList<FileRow> &rows, const NaturalOrder &order);
