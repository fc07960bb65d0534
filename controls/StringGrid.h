#pragma once

#include <QList>
#include <QTableView>

#include <functional>
#include <optional>

class QMenu;
class StringGridHeader;
class StringGridModel;

// The file list's grid: row 0 is the fixed header row, column 0 the fixed number column.
// Both stay in place when the rest scrolls. Rows are selected whole, one at most, and
// are moved by dragging a file row's number onto another file row. The arrow keys move
// within the grid and Tab leaves it; the menu key and Shift+F10 open the popup menu.
// A cell too narrow for its text shows it cut in the middle, the whole in its tooltip.
// Only while the grid has the focus has it a current cell; without, the current row
// is the selected one.
class StringGrid : public QTableView {
    Q_OBJECT

public:
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    int RowCount() const;
    // Raising by one adds an empty row at the end; 1 leaves only the header row.
    void setRowCount(int rows);
    // Appends rows in one step, each given as its cells from column 0 on; the
    // current row is as after raising RowCount once per row.
    void appendRows(const QList<QStringList> &rows);
    int ColCount() const;
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    // Writes the empty text into column col of every file row, in one step.
    void clearColumn(int col);
    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    // The current row; 0 when no file row is listed.
    int Row() const;
    // Rows below move up; the current row keeps its index, or becomes the last row.
    void removeRows(int first, int count);
    // File rows in newOrder (StringGridModel::reorderGridRows); the current
    // row travels with its cells, as after a drag.
    void reorderRows(const QList<int> &newOrder);
    // Takes out file row from and puts it in at row to, as a drag of its number does;
    // the current row travels with its cells.
    void moveRow(int from, int to);
    // Shown at the pointer on a right-click, which leaves Row() alone.
    void setPopupMenu(QMenu *menu);
    // In viewport() coordinates for file cells, in the header's own coordinates for
    // row 0 and column 0 (cell (0, 0) in the corner's).
    QRect cellRect(int col, int row) const;

    // Asked for each cell before it is drawn, with (left, top) already in h and v.
    std::function<void(int ARow, int ACol, Qt::Alignment &h, Qt::Alignment &v)> onGetAlignment;

Q_SIGNALS:
    // A left double-click anywhere in the grid.
    void dblClick();
    // Enter (or Return) pressed while the grid has the focus.
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Qt::Alignment cellAlignment(int row, int col) const;
    void setCurrentRow(int row);
    void keepCurrentRow(int row);
    void showPopupMenu(const QPoint &globalPos);
    // Where a menu opened from the keyboard goes: at the current row, or at
    // the top of the rows when there is none.
    QPoint keyboardMenuPos() const;
    void sizeNumberColumn(QMouseEvent *event);
    QWidget *corner() const;

    StringGridModel *m_model;
    StringGridHeader *m_titles;
    StringGridHeader *m_numbers;
    QMenu *m_popupMenu = nullptr;
    // While the number column is sized: pointer x minus the column's width.
    std::optional<int> m_sizingOffset;
    // The current cell's column, kept while the grid has no current cell.
    int m_column = 0;
};
