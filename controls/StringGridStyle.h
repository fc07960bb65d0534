#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QPalette;
class QRect;
class QString;

// The classic look of a StringGrid's fixed cells: the title row, the number
// column and the corner where they meet.
class StringGridStyle {
public:
    static QColor fixedColor() { return QColor(0xB2, 0x8A, 0x57); }
    static constexpr int FixedFontPixels = 11;
    static constexpr int CellFontPixels = 16;
    static constexpr int RowHeight = 25;
    static constexpr int TextMargin = 2;

    static QFont fixedFont(QFont base);
    static QFont cellFont(QFont base);
    static void paintFixedCell(QPainter *painter, const QRect &rect, const QString &text,
                               Qt::Alignment alignment, const QPalette &palette, bool dragged);
};
