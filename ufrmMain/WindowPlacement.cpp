#include "ufrmMain/WindowPlacement.h"

#include <QtGlobal>

QRect placeWithin(const QRect &available, const QSize &wanted)
{
    const QSize size = wanted.boundedTo(available.size());
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    // The centre of an even area lies half a pixel off; never let that push
    // the frame over an edge.
    frame.moveLeft(qBound(available.left(), frame.left(), available.right() + 1 - size.width()));
    frame.moveTop(qBound(available.top(), frame.top(), available.bottom() + 1 - size.height()));
    return frame;
}
