#include "ufrmMain/TfrmMain.h"

#include "IniHelper/IniHelper.h"
#include "SingleInstance/SingleInstance.h"
#include "SingleInstance/StartArguments.h"
#include "controls/Skin.h"
#include "merge/disk/TemporaryFileCleanup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv)
{
    installTemporaryFileCleanup();
    // Takes Qt's own options out of argv, so that only ours and the files stay.
    QApplication app(argc, argv);
    const StartArguments start = StartArguments::parse(StartArguments::arguments(argc, argv),
                                                       StartArguments::workingFolder());
    switch (start.action) {
    case StartArguments::Action::Help:
        std::fputs(StartArguments::usageText().toUtf8().constData(), stdout);
        return 0;
    case StartArguments::Action::UsageError:
        std::fputs(
            (QStringLiteral("txtmerge: ") + start.usageError + u'\n' + StartArguments::usageText())
                .toUtf8()
                .constData(),
            stderr);
        return 2;
    case StartArguments::Action::Open:
        break;
    }
    SingleInstance instance(SingleInstance::nameForUser());
    if (!start.newWindow && instance.handOver(start.files))
        return 0;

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
    // Queued: the files are taken in after the socket's work is done.
    QObject::connect(&instance, &SingleInstance::filesHandedOver, &frmMain,
                     &TfrmMain::takeHandedFiles, Qt::QueuedConnection);
    // With --new-window while another window listens, this one does not.
    instance.listen();
    frmMain.show();
    // As a drop that arrives once the window is up.
    if (!start.files.isEmpty())
        QMetaObject::invokeMethod(
            &frmMain, [&frmMain, &start] { frmMain.WMDropFiles(start.files); },
            Qt::QueuedConnection);
    return QApplication::exec();
}
