#pragma once

#include <QHeaderView>

// A StringGrid's fixed cells: the title row (horizontal) or the number column
// (vertical), drawn in the grid's classic fixed style. On the number column a
// left press on a file row's number starts a row move: dragging shows where the
// row would land (dragging past the top or bottom scrolls the rows), releasing over
// another file row asks the grid to move it.
class StringGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit StringGridHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The section being dragged and the one under the pointer; -1 when no row is dragged.
    int dragSection() const { return m_dragSection; }
    int dropSection() const { return m_dropSection; }

Q_SIGNALS:
    void rowMoveRequested(int fromSection, int toSection);
    void rowDragChanged();
    // The pointer left the rows while dragging: -1 above them, 1 below.
    void dragScrollRequested(int direction);
    void leftDoubleClicked();
    void contextMenuAt(const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool movesRows() const { return orientation() == Qt::Vertical; }
    int sectionAt(const QPoint &pos) const;
    void setDropSection(int section);

    int m_dragSection = -1;
    int m_dropSection = -1;
};
