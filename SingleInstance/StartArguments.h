#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What the window's command line asks for: txtmerge [--new-window] [FILE...].
struct StartArguments {
    enum class Action { Open, Help, UsageError };

    Action action = Action::Open;
    QString usageError; // for UsageError: what was wrong, naming the argument
    // --new-window: open a window even when one is open already.
    bool newWindow = false;
    // The FILE arguments in the order given, as file URLs that name their
    // exact bytes; a relative path is taken from workingFolder.
    QList<QUrl> files;

    // arguments without the program name and without the options Qt took
    // (-platform, -style...), as the bytes the system gave. "--" ends the
    // options; an empty argument names nothing and is passed over.
    static StartArguments parse(const QList<QByteArray> &arguments,
                                const QByteArray &workingFolder);
    // The arguments after the program name, as bytes.
    static QList<QByteArray> arguments(int argc, const char *const *argv);
    // The folder the program was started in, as bytes; empty when it is gone.
    static QByteArray workingFolder();
    static QString usageText();
};
