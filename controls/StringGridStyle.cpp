/*
 * Derives the fonts for fixed and ordinary cells from a caller's base font and paints one fixed
 * cell: its background, raised edges, grid lines and text.
 */
#include "controls/StringGridStyle.h"

#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>

// The base font comes by value, so the caller's font is left as it is; only pixel size and weight
// change.
QFont StringGridStyle::fixedFont(QFont base)
{
    base.setPixelSize(FixedFontPixels);
    base.setBold(true);
    return base;
}

QFont StringGridStyle::cellFont(QFont base)
{
    base.setPixelSize(CellFontPixels);
    base.setBold(false);
    return base;
}

void StringGridStyle::paintFixedCell(QPainter *painter, const QRect &rect, const QString &text,
                                     Qt::Alignment alignment, const QPalette &palette, bool dragged)
{
    // Saving and restoring hands the painter back with the caller's pen.
    painter->save();
    // A dragged cell is filled darker than the others so that it stands out.
    painter->fillRect(rect, dragged ? fixedColor().darker(130) : fixedColor());
    // Classic raised edges, then the grid line on the right and at the bottom.
    painter->setPen(fixedColor().lighter(130));
    // Each light edge stops one pixel short, where a dark grid line is drawn.
    painter->drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
    painter->drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));
    painter->setPen(palette.color(QPalette::WindowText));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(palette.color(QPalette::WindowText));
    // The text is inset by TextMargin on the left and right only; the alignment places it within
    // what is left.
    painter->drawText(rect.adjusted(TextMargin, 0, -TextMargin, 0), int(alignment.toInt()), text);
    painter->restore();
}
