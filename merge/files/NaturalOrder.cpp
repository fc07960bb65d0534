#include "merge/files/NaturalOrder.h"

#include <algorithm>

// Stands in until the chapter-aware comparison is in.
struct NaturalOrder::Collator {};

NaturalOrder::NaturalOrder()
    : m_collator(std::make_unique<Collator>())
{
}

NaturalOrder::NaturalOrder(const QString &)
    : NaturalOrder()
{
}

NaturalOrder::~NaturalOrder() = default;

int NaturalOrder::compare(QStringView a, QStringView b) const
{
    return a.compare(b);
}

void sortByFileName(QStringList &paths, const NaturalOrder &order)
{
    const auto nameOf = [](const QString &path) {
        return QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    };
    std::stable_sort(paths.begin(), paths.end(), [&](const QString &a, const QString &b) {
        return order(nameOf(a), nameOf(b));
    });
}
