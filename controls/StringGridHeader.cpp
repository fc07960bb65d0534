/*
 * Draws one of a grid's two headers with StringGridStyle, and for the vertical one replaces
 * QHeaderView's mouse handling with a row drag. A press sets m_dragSection and m_dropSection to
 * the pressed section, moves update m_dropSection and ask for scrolling past the ends, and a
 * release clears both and emits rowMoveRequested when the pointer is over another section. Every
 * change of that state emits rowDragChanged, so the grid can repaint the drop line over its cells.
 * Sections are 0-based model rows; the grid adds 1 to reach its own row numbers. The horizontal
 * header keeps Qt's handling except for double-clicks and context menus, which both orientations
 * report as signals.
 */
#include "controls/StringGridHeader.h"

#include "controls/StringGridStyle.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

StringGridHeader::StringGridHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setFont(StringGridStyle::fixedFont(font()));
    setHighlightSections(false);
    setSortIndicatorShown(false);
    // Clicking a title neither sorts nor selects a column; a number starts a row move.
    setSectionsClickable(false);
    setSectionsMovable(false);
}

void StringGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The dragged section is drawn in its pressed state.
    const bool dragged = movesRows() && logicalIndex == m_dragSection;
    StringGridStyle::paintFixedCell(
        painter, rect, model()->headerData(logicalIndex, orientation()).toString(),
        Qt::Alignment(
            model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt()),
        palette(), dragged);
    // The target section is outlined unless it is the dragged one; save and restore keep that pen
    // from reaching the next sections painted.
    if (movesRows() && logicalIndex == m_dropSection && m_dropSection != m_dragSection) {
        painter->save();
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

int StringGridHeader::sectionAt(const QPoint &pos) const
{
    // A point beside the column counts as no section, so a release there moves nothing.
    if (pos.x() < 0 || pos.x() >= viewport()->width())
        return -1;
    return logicalIndexAt(pos);
}

void StringGridHeader::setDropSection(int section)
{
    // Moving within one section costs no repaint and no signal.
    if (section == m_dropSection)
        return;
    m_dropSection = section;
    viewport()->update();
    Q_EMIT rowDragChanged();
}

void StringGridHeader::mousePressEvent(QMouseEvent *event)
{
    if (!movesRows()) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    event->accept();
    // Other buttons, and a second press while a drag is already going on, change nothing.
    if (event->button() != Qt::LeftButton || m_dragSection >= 0)
        return;
    const int section = sectionAt(event->position().toPoint());
    if (section < 0)
        return;
    m_dragSection = section;
    m_dropSection = section;
    viewport()->update();
    Q_EMIT rowDragChanged();
}

void StringGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (!movesRows()) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (m_dragSection < 0)
        return;
    // No left button held means the release went elsewhere.
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: forget the drag.
        m_dragSection = -1;
        setDropSection(-1);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // One scroll request for each move event made above or below the rows.
    if (pos.y() < 0)
        Q_EMIT dragScrollRequested(-1);
    else if (pos.y() >= viewport()->height())
        Q_EMIT dragScrollRequested(1);
    setDropSection(sectionAt(pos));
}

void StringGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (!movesRows()) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->button() != Qt::LeftButton || m_dragSection < 0)
        return;
    const int from = m_dragSection;
    const int to = sectionAt(event->position().toPoint());
    // The state is cleared and repainted before the move is asked for, so no drop line is left
    // once the rows have moved.
    m_dragSection = -1;
    m_dropSection = -1;
    viewport()->update();
    Q_EMIT rowDragChanged();
    if (to >= 0 && to != from)
        Q_EMIT rowMoveRequested(from, to);
}

void StringGridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the horizontal header gets QHeaderView's double-click handling; both orientations emit
    // leftDoubleClicked for a left double-click.
    if (!movesRows())
        QHeaderView::mouseDoubleClickEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton)
        Q_EMIT leftDoubleClicked();
}

void StringGridHeader::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu itself is the grid's; the header only reports where it was asked for.
    event->accept();
    Q_EMIT contextMenuAt(event->globalPos());
}
