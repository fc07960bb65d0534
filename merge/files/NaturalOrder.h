#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// Orders file names as a reader orders chapters: numbers by their value,
// the rest by the user's collation.
//
// A name is compared in these steps, each asked only when the ones before
// find the names equal:
//  1. Front matter first: a name that starts with 序章, 序言, 序幕, 序曲,
//     楔子, 引子, 前言, 引言 or 自序, or with 序, Prologue, Preface or
//     Foreword not followed by a letter (letter case ignored), comes before
//     every other name. Every other name without a number (番外, 后记,
//     尾声, Epilogue...) takes its place by the collation among the rest:
//     under zh_CN 番外 and 后记 come after the 第…章 chapters, whose 第
//     (dì) sorts before them.
//  2. The name without its extension (a last "." followed by up to eight
//     ASCII letters and digits, at least one a letter), taken as text and
//     numbers in turn. Numbers compare by value: runs of digits, ASCII or
//     full-width, leading zeros aside, and Chinese numerals (〇 零 一…九 两
//     十 百 千 万 亿, "一百零一", "二〇二三") that follow 第 or 卷 or stand
//     before 卷 回 节 部 篇 章 集 话 册 季 幕. Text compares by the locale's
//     collation, ignoring letter case, width, spaces and punctuation, so
//     "Chapter 2" comes before "chapter10" and "Vol.3" equals "Vol 3" here.
//  3. The extension, by the same collation.
//  4. How each number is written: ASCII digits, then full-width ones, then
//     Chinese numerals; fewer leading zeros first ("第1章" < "第01章").
//  5. The whole name by the collation with case, width, spaces and
//     punctuation counted, and at last by its UTF-16 code units, so that
//     only the same name compares equal and every sort gives one order.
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

    // The positions of names in the order they go, each name's key taken
    // once; descending reverses it, names that compare equal keep their order
    // either way.
    QList<int> positionsInOrder(const QStringList &names, bool descending = false) const;

    struct Key;

private:
    Key keyOf(QStringView name) const;

    struct Collators;
    std::unique_ptr<Collators> m_collators;
};

// The paths by the natural order of their file names (the part after the
// last "/"); paths of equal names keep their order.
void sortByFileName(QStringList &paths, const NaturalOrder &order);
