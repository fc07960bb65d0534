/*
 * Turns the command line's bytes into a StartArguments: arguments() takes argv after the program
 * name, workingFolder() reads the current folder, and parse() walks the arguments once, in order.
 * parse() stops at the first help, version or unknown option, and otherwise makes each FILE a file
 * URL of its absolute path, built by absolutePath from the folder workingFolder() gave. An empty
 * folder turns any relative FILE into Refused. usageText() is the help in English and Chinese.
 */
#include "SingleInstance/StartArguments.h"

#include "merge/base/FilePath.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

// path if it is absolute, else path in folder. Only "./" in front is dropped:
// ".." is left to the system, which may reach it through a link.
QByteArray absolutePath(QByteArray path, const QByteArray &folder)
{
    if (path.startsWith('/'))
        return path;
    // Example: "././a.txt" in "/home/u" gives "/home/u/a.txt", while "../a" stays "/home/u/../a".
    while (path.startsWith("./"))
        path.remove(0, 2);
    // A lone "." names the folder itself: "/home/u" gives "/home/u/".
    if (path == ".")
        path.clear();
    QByteArray result = folder;
    // The slash is added only when missing, so in "/" the name "a.txt" gives "/a.txt", not
    // "//a.txt".
    if (!result.endsWith('/'))
        result += '/';
    return result + path;
}

} // namespace

StartArguments StartArguments::parse(const QList<QByteArray> &arguments,
                                     const QByteArray &workingFolder)
{
    StartArguments result;
    bool optionsEnded = false;
    for (const QByteArray &argument : arguments) {
        if (argument.isEmpty())
            continue;
        // A lone "-" is a FILE, not an option; after "--", "-x" is a FILE too.
        if (!optionsEnded && argument.startsWith('-') && argument != "-") {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--new-window") {
                result.newWindow = true;
            } else if (argument == "-h" || argument == "--help") {
                // Help, version and an unknown option end the parse at once, so later arguments
                // are not looked at: "a.txt --help --bad" gives Help.
                result.action = Action::Help;
                return result;
            } else if (argument == "--version") {
                result.action = Action::Version;
                return result;
            } else {
                result.action = Action::UsageError;
                result.usageError =
                    QStringLiteral("unknown option '%1'").arg(displayName(pathFromBytes(argument)));
                return result;
            }
            continue;
        }
        // An absolute FILE still works with the folder gone; only a relative one has nothing to be
        // taken from.
        if (workingFolder.isEmpty() && !argument.startsWith('/')) {
            result.action = Action::Refused;
            result.usageError = QStringLiteral("cannot use the relative name '%1': the current "
                                               "folder has been deleted")
                                    .arg(messageName(pathFromBytes(argument)));
            return result;
        }
        result.files.append(fileUrl(pathFromBytes(absolutePath(argument, workingFolder))));
    }
    return result;
}

QList<QByteArray> StartArguments::arguments(int argc, const char *const *argv)
{
    QList<QByteArray> result;
    for (int i = 1; i < argc; ++i)
        result.append(QByteArray(argv[i]));
    return result;
}

QByteArray StartArguments::workingFolder()
{
    QByteArray folder(PATH_MAX, Qt::Uninitialized);
    // Starts at PATH_MAX and doubles on ERANGE, so a deeper folder is still read; any other
    // failure, such as the folder having been removed, gives empty.
    while (::getcwd(folder.data(), std::size_t(folder.size())) == nullptr) {
        if (errno != ERANGE)
            return {};
        folder.resize(folder.size() * 2);
    }
    // Cut at the first NUL, which drops the unused tail of the buffer.
    return QByteArray(folder.constData());
}

QString StartArguments::usageText()
{
    return QStringLiteral(
        "Usage: txtmerge [--new-window] [FILE...]\n"
        "Opens the window with the .txt and .rtf FILEs listed. When a window is open\n"
        "already, the FILEs are added to its list instead.\n"
        "\n"
        "      --new-window  open another window even when one is open\n"
        "  -h, --help        show this help\n"
        "      --version     show the version\n"
        "\n"
        "用法: txtmerge [--new-window] [文件...]\n"
        "打开窗口并列出给出的 .txt 和 .rtf 文件。已有窗口打开时, 文件加入该窗口的列表。\n"
        "\n"
        "      --new-window  即使已有窗口打开, 也另开一个窗口\n"
        "  -h, --help        显示本帮助\n"
        "      --version     显示版本\n");
}
