#include "ufrmMain/TfrmMain.h"

#include "IniHelper/IniHelper.h"
#include "SingleInstance/SingleInstance.h"
#include "SingleInstance/StartArguments.h"
#include "console/LocaleText.h"
#include "console/StandardStreams.h"
#include "controls/Skin.h"
#include "merge/disk/TemporaryFileCleanup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// The exit code after answering start, which asks for no window.
int answerWithoutWindow(const StartArguments &start)
{
    switch (start.action) {
    case StartArguments::Action::Help:
        printText(stdout, StartArguments::usageText());
        return 0;
    case StartArguments::Action::Version:
        printText(stdout, QStringLiteral("txtmerge " TXTMERGE_VERSION "\n"));
        return 0;
    case StartArguments::Action::UsageError:
        printText(stderr, QStringLiteral("txtmerge: ") + start.usageError + u'\n'
                              + StartArguments::usageText());
        return 2;
    case StartArguments::Action::Refused:
        printText(stderr, QStringLiteral("txtmerge: ") + start.usageError + u'\n');
        return 1;
    case StartArguments::Action::Open:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    openClosedStandardStreams();
    installTemporaryFileCleanup();
    const QByteArray workingFolder = StartArguments::workingFolder();
    // Answered before QApplication, which cannot start without the window's
    // platform (a display). A usage error waits: the argument may be one of
    // the options Qt takes out of argv (-platform, -style).
    if (const StartArguments early =
            StartArguments::parse(StartArguments::arguments(argc, argv), workingFolder);
        early.action != StartArguments::Action::Open
        && early.action != StartArguments::Action::UsageError)
        return answerWithoutWindow(early);
    // Takes Qt's own options out of argv, so that only ours and the files stay.
    QApplication app(argc, argv);
    const StartArguments start =
        StartArguments::parse(StartArguments::arguments(argc, argv), workingFolder);
    if (start.action != StartArguments::Action::Open)
        return answerWithoutWindow(start);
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
