#include "controls/Skin.h"

#include <QWidget>

void Skin::apply(QWidget *window)
{
    window->setStyleSheet(styleSheet());
}

QString Skin::styleSheet()
{
    return QStringLiteral("");
}

QFont Skin::font(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QIcon Skin::applicationIcon()
{
    return QIcon();
}

QIcon Skin::mergePicture()
{
    return QIcon();
}

QIcon Skin::folderPicture()
{
    return QIcon();
}
