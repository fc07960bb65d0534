#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// Orders file names as a reader orders chapters: numbers by their value,
// the rest by the user's collation.
class NaturalOrder {
public:
    // The collation of the user's locale.
    NaturalOrder();
    // The collation of the named locale ("zh_CN", "en_US", ...).
    explicit NaturalOrder(const QString &localeName);
    ~NaturalOrder();
    NaturalOrder(const NaturalOrder &) = delete;
    NaturalOrder &operator=(const NaturalOrder &) = delete;

    // Negative when a comes before b, zero when they are in the same place,
    // positive after.
    int compare(QStringView a, QStringView b) const;
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }

private:
    struct Collator;
    std::unique_ptr<Collator> m_collator;
};

// The paths by the natural order of their file names (the part after the
// last "/"); paths of equal names keep their order.
void sortByFileName(QStringList &paths, const NaturalOrder &order);
