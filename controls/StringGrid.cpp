/*
 * Shows a grid of strings through a QTableView whose model holds one more row and one more column
 * than the view shows. Grid row 0 is drawn by the horizontal header, grid column 0 by the vertical
 * header, and cell (0, 0) by the view's corner button, which this class paints and drives through
 * its event filter. The public methods take grid coordinates that include the fixed row and
 * column; they subtract 1 to reach model indexes. One whole row at most is selected. With the
 * focus the current index marks the current row; without it only the selection does, and m_column
 * keeps the column across the change. Row drags on the number header reach the model as signals,
 * and the header's drag state also drives the drop line painted over the cells.
 */
#include "controls/StringGrid.h"

#include "controls/StringGridHeader.h"
#include "controls/StringGridModel.h"
#include "controls/StringGridStyle.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace {
// Starting width of every title column and of the number column.
constexpr int DefaultColWidth = 64;
// How near the corner's right edge a press grabs the line of the number column.
constexpr int SizingMargin = 4;
} // namespace

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new StringGridModel(this))
    , m_titles(new StringGridHeader(Qt::Horizontal, this))
    , m_numbers(new StringGridHeader(Qt::Vertical, this))
{
    // The model asks the grid for each cell's alignment, and the grid in turn asks onGetAlignment,
    // so the callback can be set or changed at any time after construction.
    m_model->alignment = [this](int row, int col) { return cellAlignment(row, col); };
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_numbers);
    // setModel also hands the model to both headers, which draw row 0 and column 0 from its
    // headerData.
    setModel(m_model);

    m_titles->setStretchLastSection(false);
    m_titles->setSectionResizeMode(QHeaderView::Interactive);
    m_titles->setDefaultSectionSize(DefaultColWidth);
    // The title row is exactly one grid row high.
    m_titles->setFixedHeight(StringGridStyle::RowHeight);
    m_numbers->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of 0 lets rows be as short as RowHeight, whatever minimum section size the style
    // would otherwise impose.
    m_numbers->setMinimumSectionSize(0);
    m_numbers->setDefaultSectionSize(StringGridStyle::RowHeight);
    // The number column has a fixed width, changed only by setColWidths and by dragging the
    // corner's right edge.
    m_numbers->setFixedWidth(DefaultColWidth);

    setFont(StringGridStyle::cellFont(font()));
    // One whole row at a time, read-only, and in the model's order.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    // The middle of a long name or folder says least of what it is.
    setTextElideMode(Qt::ElideMiddle);
    // Tab belongs to the window, to reach the next control; the arrows walk the cells.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    // A window's style sheet may give item views a border; this grid has none.
    setStyleSheet(QStringLiteral("StringGrid { border: none; }"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Files dropped here belong to the window: the grid takes none itself, so a
    // drop passes on to the first parent that accepts drops.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // Without hover or mouse tracking, cells show no hover state, and the viewport gets move
    // events only while a button is held.
    viewport()->setAttribute(Qt::WA_Hover, false);
    setMouseTracking(false);

    // Header sections are 0-based model rows and grid rows start at 1 for files: dragging section
    // 2 onto section 0 moves grid row 3 to row 1.
    connect(m_numbers, &StringGridHeader::rowMoveRequested, this,
            [this](int fromSection, int toSection) { moveRow(fromSection + 1, toSection + 1); });
    // Repaints the cells so the drop line drawn in paintEvent follows the drag.
    connect(m_numbers, &StringGridHeader::rowDragChanged, viewport(),
            qOverload<>(&QWidget::update));
    // Each move event outside the rows scrolls by one step, so holding the pointer still past the
    // edge does not keep scrolling.
    connect(m_numbers, &StringGridHeader::dragScrollRequested, this, [this](int direction) {
        verticalScrollBar()->setValue(verticalScrollBar()->value()
                                      + direction * verticalScrollBar()->singleStep());
    });
    // Double-clicks and right-clicks on the fixed cells act as they do on the file cells.
    for (StringGridHeader *header : {m_titles, m_numbers}) {
        header->viewport()->setAcceptDrops(false);
        connect(header, &StringGridHeader::leftDoubleClicked, this, &StringGrid::dblClick);
        connect(header, &StringGridHeader::contextMenuAt, this, &StringGrid::showPopupMenu);
    }
    // The corner button belongs to QTableView; the filter paints cell (0, 0) on it and lets its
    // right edge size the number column. Mouse tracking sends moves without a held button, so the
    // split cursor can appear over that edge.
    if (QWidget *cornerCell = corner()) {
        cornerCell->installEventFilter(this);
        cornerCell->setMouseTracking(true);
    }
}

StringGrid::~StringGrid() = default;

int StringGrid::RowCount() const
{
    return m_model->gridRowCount();
}

void StringGrid::setRowCount(int rows)
{
    // Row() is 0 when nothing is current, and 1 then makes the first file row current once rows
    // exist: growing from 1 to 4 rows with nothing selected selects row 1. keepCurrentRow also
    // clamps a current row that no longer exists.
    const int current = Row();
    m_model->setGridRowCount(rows);
    keepCurrentRow(current == 0 ? 1 : current);
}

void StringGrid::appendRows(const QList<QStringList> &rows)
{
    const int current = Row();
    m_model->appendGridRows(rows);
    keepCurrentRow(current == 0 ? 1 : current);
}

int StringGrid::ColCount() const
{
    return StringGridModel::ColCount;
}

QString StringGrid::Cells(int col, int row) const
{
    return m_model->cell(col, row);
}

// Cell (0, 0) is neither a header section nor a model item, so no model signal repaints it; the
// corner is repainted here instead.
void StringGrid::setCells(int col, int row, const QString &text)
{
    m_model->setCell(col, row, text);
    if (col == 0 && row == 0) {
        if (QWidget *cornerCell = corner())
            cornerCell->update();
    }
}

void StringGrid::clearColumn(int col)
{
    m_model->clearGridColumn(col);
}

int StringGrid::ColWidths(int col) const
{
    // setFixedWidth sets both the minimum and the maximum, so maximumWidth is the number column's
    // width. A column outside the grid gives 0.
    if (col == 0)
        return m_numbers->maximumWidth();
    if (col > 0 && col < ColCount())
        return m_titles->sectionSize(col - 1);
    return 0;
}

void StringGrid::setColWidths(int col, int width)
{
    // Negative widths become 0.
    width = qMax(width, 0);
    if (col == 0) {
        m_numbers->setFixedWidth(width);
        // updateGeometries moves the viewport and the title header over to the new width of the
        // number column; without it they stay where they were.
        updateGeometries();
    } else if (col > 0 && col < ColCount()) {
        m_titles->resizeSection(col - 1, width);
    }
}

// The current index is +1 because model rows start below the title row. Without the focus,
// focusOutEvent has cleared the current index, so the selected row answers instead.
int StringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.row() + 1;
    const QItemSelection selected = selectionModel()->selection();
    return selected.isEmpty() ? 0 : selected.first().top() + 1;
}

void StringGrid::removeRows(int first, int count)
{
    const int current = Row();
    m_model->removeGridRows(first, count);
    // The old index is clamped into the rows that remain: with grid rows 0–5 and row 5 current,
    // removing rows 4 and 5 leaves RowCount 4, so row 3 becomes current.
    keepCurrentRow(current);
}

void StringGrid::reorderRows(const QList<int> &newOrder)
{
    // No keepCurrentRow here: the model remaps persistent indexes, which carries the selection and
    // the current cell to the row's new place.
    m_model->reorderGridRows(newOrder);
}

void StringGrid::setPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

QRect StringGrid::cellRect(int col, int row) const
{
    // Out of range gives an empty QRect. The coordinates depend on which part of the grid the cell
    // is in.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return QRect();
    if (row == 0 && col == 0) {
        const QWidget *cornerCell = corner();
        return cornerCell ? cornerCell->rect() : QRect();
    }
    if (row == 0) {
        return QRect(m_titles->sectionViewportPosition(col - 1), 0, m_titles->sectionSize(col - 1),
                     m_titles->height());
    }
    if (col == 0) {
        return QRect(0, m_numbers->sectionViewportPosition(row - 1), m_numbers->width(),
                     m_numbers->sectionSize(row - 1));
    }
    return QRect(columnViewportPosition(col - 1), rowViewportPosition(row - 1),
                 columnWidth(col - 1), rowHeight(row - 1));
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *cornerCell = corner();
    // Only the corner's events are taken; returning true for them stops the button's own painting
    // and clicking.
    if (!cornerCell || watched != cornerCell)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(cornerCell);
        painter.setFont(m_titles->font());
        // The header's font, so cell (0, 0) matches the titles beside it.
        StringGridStyle::paintFixedCell(&painter, cornerCell->rect(), Cells(0, 0),
                                        cellAlignment(0, 0), palette(), false);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // All three mouse events are swallowed, so the button never gets the click it would
        // otherwise act on.
        sizeNumberColumn(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Q_EMIT dblClick();
        return true;
    case QEvent::ContextMenu:
        showPopupMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        return QTableView::eventFilter(watched, event);
    }
}

// The corner's right edge is the line between the number column and the first
// title: like every other line of the title row, dragging it sizes the column.
void StringGrid::sizeNumberColumn(QMouseEvent *event)
{
    QWidget *cornerCell = corner();
    const int globalX = qRound(event->globalPosition().x());
    // The line is the last SizingMargin pixels of the corner: on a 64-pixel corner, x from 60 on.
    const bool onLine = event->position().x() >= cornerCell->width() - SizingMargin;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Storing pointer x minus the width keeps the line under the pointer: a press at global x
        // 500 on width 64 stores 436, and a move to 520 makes the width 84. The width never goes
        // below the title header's minimum section size.
        if (event->button() == Qt::LeftButton && onLine)
            m_sizingOffset = globalX - ColWidths(0);
        break;
    case QEvent::MouseMove:
        if (m_sizingOffset && (event->buttons() & Qt::LeftButton))
            setColWidths(0, qMax(globalX - *m_sizingOffset, m_titles->minimumSectionSize()));
        else if (onLine)
            cornerCell->setCursor(Qt::SplitHCursor);
        else
            cornerCell->unsetCursor();
        break;
    case QEvent::MouseButtonRelease:
        // With the offset cleared, later moves only update the cursor.
        if (event->button() == Qt::LeftButton)
            m_sizingOffset.reset();
        break;
    default:
        break;
    }
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    // Only the left button picks a row: the context menu acts on the row already current.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The base handler runs first, so a double-click on a row has made that row current before
    // dblClick is emitted.
    if (event->button() == Qt::LeftButton)
        Q_EMIT dblClick();
}

void StringGrid::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A menu asked for from the keyboard opens at the current row; a mouse request opens at the
    // pointer.
    showPopupMenu(event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPos()
                                                                 : event->globalPos());
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped, so the keypad's Enter counts as Enter without modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab leaves a control that keeps Tab for itself; this grid keeps
        // none, so it leaves as Tab does.
        if (modifiers & Qt::ControlModifier) {
            // Shift+Tab arrives as Backtab, with or without Shift in the modifiers; either one
            // means backward.
            const bool back = event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
            focusNextPrevChild(!back);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier) {
            event->accept();
            Q_EMIT enterPressed();
            return;
        }
        break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // The menu key opens the menu with any modifiers; F10 opens it only with Shift and nothing
        // else.
        if (event->key() == Qt::Key_Menu || modifiers == Qt::ShiftModifier) {
            event->accept();
            showPopupMenu(keyboardMenuPos());
            return;
        }
        break;
    default:
        break;
    }
    // Every other key, the arrows included, gets the view's usual handling.
    QTableView::keyPressEvent(event);
}

// A tooltip only where the cell cuts its text: elsewhere it would repeat it.
bool StringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
        const QModelIndex item = indexAt(pos);
        const QString text = item.data(Qt::DisplayRole).toString();
        // The style leaves PM_FocusFrameHMargin + 1 beside the text on each side; with a margin of
        // 2, a 100-pixel cell leaves 100 − 2 × 3 = 94 pixels for the text.
        const int room =
            visualRect(item).width()
            - 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        // Ignoring the event and returning true hides any tooltip still showing and shows none; a
        // cut text goes on to the base handler, which shows the ToolTipRole text.
        if (!item.isValid() || fontMetrics().horizontalAdvance(text) <= room) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void StringGrid::paintEvent(QPaintEvent *event)
{
    // The line is drawn after the cells, so it lies on top of them.
    QTableView::paintEvent(event);
    const int dragged = m_numbers->dragSection();
    const int target = m_numbers->dropSection();
    // No line while nothing is dragged, when the pointer is off the rows, or while it is over the
    // dragged row itself. Dragging section 2 to 5 draws the line at the bottom of section 5;
    // dragging it to 0 draws it at the top of section 0.
    if (dragged < 0 || target < 0 || target == dragged)
        return;
    // Where the dragged row would land: above the target when moving up, below it when down.
    const int y = target > dragged ? rowViewportPosition(target) + rowHeight(target) - 1
                                   : rowViewportPosition(target);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

Qt::Alignment StringGrid::cellAlignment(int row, int col) const
{
    // Left and top unless onGetAlignment changes h, v or both.
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignTop;
    if (onGetAlignment)
        onGetAlignment(row, col, h, v);
    return h | v;
}

void StringGrid::setCurrentRow(int row)
{
    // 0 or below selects nothing.
    if (row < 1) {
        selectionModel()->clear();
        return;
    }
    // The new row keeps the current cell's column, or the column remembered while the grid had no
    // focus.
    if (currentIndex().isValid())
        m_column = currentIndex().column();
    const QModelIndex cell = m_model->index(row - 1, m_column);
    const auto rowSelected = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // Only with the focus does the row get a current cell; without it the row is only selected, as
    // focusOutEvent leaves it.
    if (hasFocus())
        selectionModel()->setCurrentIndex(cell, rowSelected);
    else
        selectionModel()->select(cell, rowSelected);
}

// A screen reader takes the current cell for the focused one, and the view
// marks it: once the focus has gone, only the selected row stays.
void StringGrid::focusOutEvent(QFocusEvent *event)
{
    if (currentIndex().isValid()) {
        m_column = currentIndex().column();
        // NoUpdate clears the current index without touching the selection.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QTableView::focusOutEvent(event);
}

// Before the view's own handler, which would make the first cell current.
void StringGrid::focusInEvent(QFocusEvent *event)
{
    const int row = Row();
    // Puts the current cell back on the selected row, in its old column; NoUpdate leaves the
    // selection as it is.
    if (!currentIndex().isValid() && row > 0)
        selectionModel()->setCurrentIndex(m_model->index(row - 1, m_column),
                                          QItemSelectionModel::NoUpdate);
    QTableView::focusInEvent(event);
}

void StringGrid::keepCurrentRow(int row)
{
    // The wanted row is clamped into the file rows 1 … RowCount − 1, or 0 when only the title row
    // is left: with RowCount 1 any row gives 0, which clears the selection.
    const int wanted = RowCount() > 1 ? qBound(1, row, RowCount() - 1) : 0;
    // Nothing is reselected when the row has not changed; only an empty grid that still has a
    // selection is cleared.
    if (wanted != Row() || (wanted == 0 && selectionModel()->hasSelection()))
        setCurrentRow(wanted);
}

void StringGrid::moveRow(int from, int to)
{
    // The current row travels with its cells, as the selection does.
    m_model->moveGridRow(from, to);
}

void StringGrid::showPopupMenu(const QPoint &globalPos)
{
    if (m_popupMenu)
        m_popupMenu->popup(globalPos);
}

QPoint StringGrid::keyboardMenuPos() const
{
    const QModelIndex current = currentIndex();
    const QRect row = current.isValid() ? visualRect(current) : QRect();
    // The bottom-left corner of the current cell when it is at least partly in view; otherwise the
    // viewport's top-left corner.
    const QPoint at =
        row.isValid() && viewport()->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(at);
}

QWidget *StringGrid::corner() const
{
    // Looked up on every call rather than stored; the lookup can give nullptr, and every caller
    // checks for it.
    return findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
}
