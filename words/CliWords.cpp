/*
 * Builds the command-line tool's messages: the notices about stopping a merge, why a listed path
 * was passed over, why a relative name cannot be used, and how many bytes are not valid text.
 */
#include "words/CliWords.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"

#include <cerrno>

QString mergeStoppingText()
{
    return QStringLiteral("提示: 正在停止合并…（再按一次 Ctrl+C 立即退出）");
}

QString mergeStoppedOnStandardOutputText()
{
    return QStringLiteral("提示: 合并已停止，已写到标准输出的内容不完整。");
}

QString passedOverText(const QString &path, PassedOver why)
{
    QString reason;
    // Each reason appears in English after the name, prefixed with the tool's name, as in
    // "txtmerge-cli: passed over 'x': it is a folder".
    switch (why) {
    case PassedOver::Missing:
        reason = QStringLiteral("no such file");
        break;
    case PassedOver::Folder:
        reason = QStringLiteral("it is a folder");
        break;
    case PassedOver::NotRegularFile:
        reason = QStringLiteral("it is not a regular file");
        break;
    }
    return QStringLiteral("txtmerge-cli: passed over '%1': %2").arg(messageName(path), reason);
}

QString relativeNameRefusedText(const QString &name, int error)
{
    // getcwd's ENOENT means the folder was deleted; its own text would say
    // the name does not exist.
    return QStringLiteral("txtmerge-cli: cannot use the relative name '%1': %2")
        .arg(messageName(name), error == ENOENT
                                    ? QStringLiteral("the current folder has been deleted")
                                    : QStringLiteral("the current folder cannot be found (%1)")
                                          .arg(systemErrorText(error)));
}

QString notTextBytesText(const QString &path, qsizetype bytes, const QString &encoding)
{
    // The path is used as given, without messageName; for example "a.txt", 3 and "UTF-8" give
    // "a.txt: 3 bytes are not valid UTF-8".
    return QStringLiteral("%1: %2 bytes are not valid %3").arg(path).arg(bytes).arg(encoding);
}
