#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

struct UCollator;

// The comparison of duplicate removal: the collation of a locale at secondary
// strength, so letter case and full-width/half-width forms do not count while
// accents, spaces and punctuation do, in every locale; the order is the
// locale's (pinyin for Chinese).
class Collation {
public:
    // An ICU locale id such as "zh_CN" or "en_US"; "" is the root locale.
    explicit Collation(const QByteArray &localeId);
    ~Collation();
    // A copy is a collator of its own, for use on another thread.
    Collation(const Collation &other);
    Collation &operator=(const Collation &) = delete;

    // The user's locale for collation, from LC_ALL, else LC_COLLATE, else
    // LANG; unset, "C" and "POSIX" give the root locale. Only its language,
    // script and territory are kept.
    static Collation forUserLocale();
    static QByteArray userLocaleId();

    // Writes the line's sort key to dest when it fits in capacity; returns its
    // length, terminating zero byte included. Equal keys mean equal lines.
    qsizetype sortKey(QStringView line, quint8 *dest, qsizetype capacity) const;

    // True when lines of ASCII characters alone that differ only in the case
    // of letters always have the same key: each capital equals its small
    // letter, and no contraction or context of the collation is made of ASCII
    // characters alone (as Czech "ch" is, whose "cH" is two letters). Not so
    // for Turkish, where "I" is the capital of dotless "i".
    // Asked of ICU once per collator (some milliseconds) and kept.
    bool ignoresAsciiCase() const;

    // <0, 0 or >0, as the collation orders the two lines.
    int compare(QStringView a, QStringView b) const;

private:
    bool asksIcuWhetherItIgnoresAsciiCase() const;

    UCollator *m_collator = nullptr;
    mutable std::optional<bool> m_ignoresAsciiCase;
};
