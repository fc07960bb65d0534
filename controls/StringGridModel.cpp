/*
 * Holds every cell of the grid as m_rows, a list of rows of ColCount strings each, with row 0 the
 * titles and column 0 the numbers. To Qt's views it offers the rest: model row r is m_rows[r + 1]
 * and model column c is cell c + 1, while headerData serves row 0 and column 0. Each change goes
 * through the begin/end calls or change signals a view needs, with grid indexes turned into model
 * ones by subtracting 1. m_rows always keeps its title row: the constructor makes it,
 * setGridRowCount never goes below 1 row, and removeGridRows never touches row 0.
 */
#include "controls/StringGridModel.h"

#include "merge/base/FilePath.h"

#include <utility>

StringGridModel::StringGridModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(1, QStringList(ColCount))
{
}

void StringGridModel::setGridRowCount(int rows)
{
    // Going from 3 rows to 5 inserts model rows 2–3; going from 5 to 2 removes model rows 1–3.
    rows = qMax(rows, 1);
    const int old = gridRowCount();
    if (rows > old) {
        beginInsertRows(QModelIndex(), old - 1, rows - 2);
        m_rows.resize(rows, QStringList(ColCount));
        endInsertRows();
    } else if (rows < old) {
        beginRemoveRows(QModelIndex(), rows - 1, old - 2);
        m_rows.resize(rows);
        endRemoveRows();
    }
}

void StringGridModel::appendGridRows(const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return;
    const int old = gridRowCount();
    // n rows are inserted after the last model row, as model rows old − 1 … old − 2 + n.
    beginInsertRows(QModelIndex(), old - 1, old - 1 + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(old + rows.size());
    for (QStringList cells : rows) {
        // Each row is copied, then padded or cut to ColCount, so cell() never reads past a row's
        // end.
        cells.resize(ColCount);
        m_rows.append(std::move(cells));
    }
    endInsertRows();
}

QString StringGridModel::cell(int col, int row) const
{
    // Outside the grid a null string is returned.
    if (row < 0 || row >= gridRowCount() || col < 0 || col >= ColCount)
        return QString();
    return m_rows.at(row).at(col);
}

void StringGridModel::setCell(int col, int row, const QString &text)
{
    if (row < 0 || row >= gridRowCount() || col < 0 || col >= ColCount)
        return;
    m_rows[row][col] = text;
    // Title and number cells are header sections, so they change header data; a file cell changes
    // item data; cell (0, 0) emits nothing, because the grid repaints its corner itself.
    if (row == 0 && col > 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0 && row > 0) {
        Q_EMIT headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (row > 0) {
        const QModelIndex item = index(row - 1, col - 1);
        Q_EMIT dataChanged(item, item, {Qt::DisplayRole});
    }
}

void StringGridModel::clearGridColumn(int col)
{
    const int last = gridRowCount() - 1;
    if (col < 0 || col >= ColCount || last < 1)
        return;
    // File rows only; the title stays. One signal then covers the whole column.
    for (int r = 1; r <= last; ++r)
        m_rows[r][col] = QString();
    if (col == 0)
        Q_EMIT headerDataChanged(Qt::Vertical, 0, last - 1);
    else
        Q_EMIT dataChanged(index(0, col - 1), index(last - 1, col - 1), {Qt::DisplayRole});
}

void StringGridModel::removeGridRows(int first, int count)
{
    // The title row never goes, and rows past the end do not exist.
    first = qMax(first, 1);
    // With 4 grid rows, first 2 and count 10 remove rows 2–3; a count of 0 or less gives last <
    // first and removes nothing.
    const int last = qMin(first + count - 1, gridRowCount() - 1);
    if (last < first)
        return;
    beginRemoveRows(QModelIndex(), first - 1, last - 1);
    m_rows.remove(first, last - first + 1);
    endRemoveRows();
}

void StringGridModel::moveGridRow(int from, int to)
{
    if (from < 1 || to < 1 || from >= gridRowCount() || to >= gridRowCount() || from == to)
        return;
    // The item model counts the destination before the move takes the row out.
    const int destination = to > from ? to : to - 1;
    // Moving grid row 1 to 3 passes destination 3, model row 0 to before model row 3; moving grid
    // row 5 to 3 passes 2.
    beginMoveRows(QModelIndex(), from - 1, from - 1, QModelIndex(), destination);
    // QList::move puts the row at index to, counted after it has been taken out.
    m_rows.move(from, to);
    endMoveRows();
}

void StringGridModel::reorderGridRows(const QList<int> &newOrder)
{
    const int fileRows = gridRowCount() - 1;
    // A list of the wrong length leaves the rows as they are.
    if (newOrder.size() != fileRows)
        return;
    // newRow[r]: where row r goes; 0 while no place names it.
    QList<int> newRow(gridRowCount(), 0);
    for (int i = 0; i < fileRows; ++i) {
        const int from = newOrder.at(i);
        // An out-of-range or repeated entry rejects the whole list before anything changes, so any
        // list that passes is a permutation of 1 … fileRows.
        if (from < 1 || from > fileRows || newRow.at(from) != 0)
            return;
        // The inverse of newOrder: [3, 1, 2] gives newRow[3] = 1, newRow[1] = 2 and newRow[2] = 3.
        newRow[from] = i + 1;
    }

    // Views are told before the rows change and again after the persistent indexes have moved.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<QStringList> rows;
    rows.reserve(gridRowCount());
    rows.append(m_rows.at(0));
    for (const int from : newOrder)
        rows.append(m_rows.at(from));
    m_rows = std::move(rows);
    // Persistent indexes still hold their old rows here: with [3, 1, 2], an index on model row 0
    // (grid row 1) goes to model row newRow[1] − 1 = 1.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &item : before)
        after.append(index(newRow.at(item.row() + 1) - 1, item.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    // The title row is not a model row, and column 0 is not a model column.
    return parent.isValid() ? 0 : gridRowCount() - 1;
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount - 1;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return cellData(index.column() + 1, index.row() + 1, role);
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return cellData(section + 1, 0, role);
    return cellData(0, section + 1, role);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Selectable but never editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant StringGridModel::cellData(int col, int row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // A cell keeps a path's exact characters (so that folder + name still
        // opens the file); on screen bytes that are not UTF-8 are U+FFFD and
        // control characters show as their pictures.
        return listedName(cell(col, row));
    // Only file cells have a tooltip.
    case Qt::ToolTipRole:
        // The whole text of a file cell, for when the cell is too narrow.
        if (row > 0 && col > 0)
            return listedName(cell(col, row));
        return QVariant();
    // The alignment callback takes grid coordinates; with no callback set, cells are left and top
    // aligned.
    case Qt::TextAlignmentRole:
        // Views of Qt 6.4 read this role as an int.
        return (alignment ? alignment(row, col) : Qt::Alignment(Qt::AlignLeft | Qt::AlignTop))
            .toInt();
    default:
        return QVariant();
    }
}
