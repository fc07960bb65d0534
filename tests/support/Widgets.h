#pragma once

// Reaching a window's controls by name and dropping on them, as the widget
// suites of every window do.

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLatin1String>
#include <QMimeData>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The child of window whose objectName is name, as T; a failed search fails
// the test and names the control.
template<class T = QWidget> T *control(const QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A click on the box itself, not on its text, as a person ticks it.
inline void click(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

// How target took a drop: each event's answer.
struct DropAnswers {
    bool enterAccepted = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    bool moveAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Sends target the enter, move and drop a file manager sends, offering
// actions, then lets the posted events run, as a drop queues its intake.
inline DropAnswers sendDrop(QWidget *target, const QMimeData *data, QPoint pos,
                            Qt::DropActions offered)
{
    QDragEnterEvent enter(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QCoreApplication::sendPostedEvents();
    return {enter.isAccepted(), enter.dropAction(), move.isAccepted(), dropped.isAccepted(),
            dropped.dropAction()};
}
