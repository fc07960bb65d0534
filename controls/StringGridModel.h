#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

// The cells of a StringGrid. The grid's row 0 (titles) and column 0 (numbers)
// are shown by the view's headers, so the item rows and columns the view sees
// are the grid's rows and columns shifted by one: item (r, c) is cell (c + 1, r + 1).
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int ColCount = 4;

    explicit StringGridModel(QObject *parent = nullptr);

    int gridRowCount() const { return static_cast<int>(m_rows.size()); }
    void setGridRowCount(int rows);
    // Appends rows at the end in one insertion, each row's cells from column 0
    // on; missing cells are empty, extra ones dropped.
    void appendGridRows(const QList<QStringList> &rows);
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    // Empties column col of every file row in one change.
    void clearGridColumn(int col);
    void removeGridRows(int first, int count);
    void moveGridRow(int from, int to);
    // Puts the file rows in newOrder: newOrder[i] is the row that becomes row
    // i + 1. Whole rows move, numbers included, as a drag moves them, in one
    // layout change that carries persistent indexes along. An order that is
    // not each file row exactly once changes nothing.
    void reorderGridRows(const QList<int> &newOrder);

    // Alignment of cell (col, row); the grid answers it through its OnGetAlignment.
    std::function<Qt::Alignment(int row, int col)> alignment;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVariant cellData(int col, int row, int role) const;

    QList<QStringList> m_rows;
};
