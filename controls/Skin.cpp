/*
 * Builds the program's look on demand: a Qt style sheet that apply() sets on a window, fonts with
 * a family fallback list, and icons that are either loaded from the Qt resource system or, for the
 * stop picture, painted at run time. Nothing is kept between calls, so each call returns a freshly
 * built value. The sheet's rules for #client and #cbbFileType reach only widgets given those
 * object names, and the combo box arrow reads ":/arrow.png" from the resources.
 */
#include "controls/Skin.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

void Skin::apply(QWidget *window)
{
    // A style sheet set on a widget cascades to every child widget, so one call on the window
    // styles all the controls inside it. A second call replaces the earlier sheet; it does not add
    // to it.
    window->setStyleSheet(styleSheet());
}

// Flat and light, after Windows 8: white boxes with thin grey borders, blue
// when the pointer or the focus is on them, plain grey group frames.
QString Skin::styleSheet()
{
    // A raw string literal, so the sheet's quotes, braces and backslashes need no escaping;
    // QStringLiteral builds the string at compile time.
    return QStringLiteral(R"(
QMainWindow, QWidget#client { background: #f0f0f0; color: #000000; }
QMenuBar { background: #ffffff; border-bottom: 1px solid #dadada; }
QMenuBar::item { background: transparent; padding: 3px 10px; }
QMenuBar::item:selected { background: #e5f1fb; border: 1px solid #cce4f7; }
QMenuBar::item:pressed { background: #cce4f7; }
QMenu { background: #f0f0f0; border: 1px solid #979797; padding: 2px; }
QMenu::item { padding: 4px 24px 4px 24px; }
QMenu::item:selected { background: #91c9f7; color: #000000; }
QMenu::separator { height: 1px; background: #d7d7d7; margin: 3px 2px; }
QGroupBox { border: 1px solid #d5dfe5; border-radius: 0px; margin-top: 9px; background: #f6f6f6; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;
                   padding: 0px 3px; color: #1e395b; }
QLabel { color: #000000; background: transparent; }
QLineEdit { background: #ffffff; color: #000000; border: 1px solid #abadb3; padding: 0px 3px;
            selection-background-color: #3399ff; }
QLineEdit:hover { border-color: #7eb4ea; }
QLineEdit:focus { border-color: #569de5; }
QComboBox { background: #ffffff; color: #000000; border: 1px solid #acacac; padding: 0px 4px; }
QComboBox:hover { border-color: #7eb4ea; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 16px;
                       border: none; }
QComboBox::down-arrow { image: url(:/arrow.png); width: 16px; height: 16px; }
QComboBox:focus { border-color: #569de5; }
/* The extension box keeps its narrow place; ".epub" needs its arrow slimmer. */
QComboBox#cbbFileType { padding: 0px 0px 0px 1px; }
QComboBox#cbbFileType::drop-down { width: 9px; }
QComboBox#cbbFileType::down-arrow { width: 9px; height: 9px; }
QComboBox QAbstractItemView { background: #ffffff; border: 1px solid #646464;
                              selection-background-color: #3399ff; selection-color: #ffffff; }
QPushButton { background: #e1e1e1; color: #000000; border: 1px solid #adadad; padding: 2px 6px; }
QPushButton:hover { background: #e5f1fb; border-color: #0078d7; }
QPushButton:pressed { background: #cce4f7; border-color: #005499; }
QPushButton:default { border: 1px solid #0078d7; }
QPushButton:disabled { color: #838383; background: #cccccc; border-color: #bfbfbf; }
QProgressBar { background: #e6e6e6; border: 1px solid #bcbcbc; }
QProgressBar::chunk { background: #06b025; }
QTableView { background: #ffffff; border: 1px solid #abadb3; gridline-color: #d8d8d8;
             selection-background-color: #cce8ff; selection-color: #000000; }
QHeaderView::section { background: #f0f0f0; color: #000000; border: none;
                       border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8;
                       padding: 0px 4px; }
QTableCornerButton::section { background: #f0f0f0; border: none;
                              border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }
QToolTip { background: #ffffff; color: #575757; border: 1px solid #767676; padding: 2px; }
)");
}

// setFamilies gives Qt an ordered list that it tries for each character, so Latin text takes
// Tahoma and any glyph Tahoma lacks comes from the CJK face.
QFont Skin::font(int pixelSize, bool bold)
{
    QFont font;
    // Tahoma where it is installed; the CJK face for everything Chinese.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    // Size in pixels rather than points, so callers give the exact text height they lay out for.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QIcon Skin::applicationIcon()
{
    QIcon icon;
    // One image per size lets QIcon pick the closest one for each place it is drawn instead of
    // scaling a single image; size 48, for example, loads ":/icons/txtmerge-48.png".
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/txtmerge-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon Skin::mergePicture()
{
    return QIcon(QStringLiteral(":/merge.png"));
}

QIcon Skin::stopPicture()
{
    // Drawn at the merge picture's size, in the same ring as it.
    constexpr int size = 48;
    // The transparent fill keeps everything outside the ring see-through on the button.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 0.07 × 48 = 3.36 px wide and straddles the ellipse's edge, so it reaches 1.68 px
    // outward from it.
    painter.setPen(QPen(QColor(150, 150, 150), size * 0.07));
    painter.setBrush(QColor(250, 250, 250));
    // The ellipse starts 0.065 × 48 = 3.12 px in and is 41.76 px across, so the ring's outer edge
    // lies about 1.44 px inside the image and is never clipped.
    painter.drawEllipse(QRectF(0.065 * size, 0.065 * size, 0.87 * size, 0.87 * size));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd9, 0x30, 0x25));
    // The square runs from 15.36 to 32.64 px on both axes (0.32 + 0.36/2 = 0.5), so it is centred,
    // with 2 px rounded corners.
    painter.drawRoundedRect(QRectF(0.32 * size, 0.32 * size, 0.36 * size, 0.36 * size), 2, 2);
    // Finishes painting on the image before it is copied into the pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon Skin::folderPicture()
{
    return QIcon(QStringLiteral(":/folder.png"));
}
