#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What the window's command line asks for: txtmerge [--new-window] [FILE...].
struct StartArguments {
    enum class Action { Open, Help, Version, UsageError, Refused };

    Action action = Action::Open;
    // For UsageError: what was wrong, naming the argument. For Refused: the
    // relative FILE that cannot be found, the working folder being gone.
    QString usageError;
    // --new-window: open a window even when one is open already.
    bool newWindow = false;
    // The FILE arguments in the order given, as file URLs that name their
    // exact bytes; a relative path is taken from workingFolder.
    QList<QUrl> files;

    // arguments without the program name and without the options Qt took
    // (-platform, -style...), as the bytes the system gave. "--" ends the
    // options; an empty argument names nothing and is passed over. An empty
    // workingFolder is one that is gone: a relative FILE is then Refused,
    // never looked up from another folder.
    static StartArguments parse(const QList<QByteArray> &arguments,
                                const QByteArray &workingFolder);
    // The arguments after the program name, as bytes.
    static QList<QByteArray> arguments(int argc, const char *const *argv);
    // The folder the program was started in, as bytes; empty when it is gone.
    static QByteArray workingFolder();
    static QString usageText();
};
