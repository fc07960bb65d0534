#pragma once

#include <QRect>
#include <QSize>

// Where a window goes whose frame would like to be wanted in size, on a screen
// whose free area is available: as large as wanted but no larger than the
// area, centred on it, and wholly inside it, so that its title bar is never
// above the area's top, whatever the scale of the screen.
QRect placeWithin(const QRect &available, const QSize &wanted);
