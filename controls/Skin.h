#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

// The program's one look: a flat, light style sheet in the manner of
// Windows 8, the fonts and the pictures, all built in.
class Skin {
public:
    // Gives window and everything on it (menus and popups included) the look.
    static void apply(QWidget *window);
    static QString styleSheet();
    // Tahoma at the given pixel height, with a CJK font for Chinese text.
    static QFont font(int pixelSize, bool bold = false);
    static QIcon applicationIcon();
    static QIcon mergePicture();
    // The merge button's picture while a run goes on: a red square, to stop,
    // in the merge picture's grey ring.
    static QIcon stopPicture();
    static QIcon folderPicture();
};
