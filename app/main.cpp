#include "ufrmMain/TfrmMain.h"

#include "IniHelper/IniHelper.h"
#include "controls/Skin.h"
#include "merge/text/TemporaryFileCleanup.h"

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

    // The settings' place is looked up at every read and write, not once
    // here: a file made beside the program, or a folder closed to us, while
    // the window is open is seen by the next write.
    TfrmMain frmMain{SettingsStore(SettingsPath)};
    frmMain.show();
    return QApplication::exec();
}
