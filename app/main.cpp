#include "ufrmMain/TfrmMain.h"

#include "controls/Skin.h"
#include "merge/TemporaryFileCleanup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    installTemporaryFileCleanup();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(Skin::applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("txtmerge"));
    // Menus, hints and dialogs open as windows of their own: they take the
    // skin's font from here.
    QApplication::setFont(Skin::font(13));
    // Qt's own dialogs (the folder chooser, message boxes) speak the window's language.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    TfrmMain frmMain;
    frmMain.show();
    return QApplication::exec();
}
