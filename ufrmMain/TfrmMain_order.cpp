#include "ufrmMain/TfrmMain.h"

#include "controls/StringGrid.h"
#include "merge/files/NaturalOrder.h"

void TfrmMain::miSortByNameClick()
{
    sortRowsByName(false);
}

void TfrmMain::miSortByNameDescClick()
{
    sortRowsByName(true);
}

// The rows move as a drag moves them: each keeps its number and cells, and
// the current row stays on the file it was on.
void TfrmMain::sortRowsByName(bool descending)
{
    QStringList names;
    for (int r = 1; r < sg->RowCount(); ++r)
        names.append(sg->Cells(1, r));
    // The user's collation is read anew, as duplicate removal reads it.
    const QList<int> positions = NaturalOrder().positionsInOrder(names, descending);
    QList<int> newOrder;
    newOrder.reserve(positions.size());
    for (const int position : positions)
        newOrder.append(position + 1);
    sg->reorderRows(newOrder);
}
