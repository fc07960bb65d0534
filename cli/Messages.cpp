#include "cli/Messages.h"

#include <QTime>

QString mergeDoneMessage()
{
    // The window's words, byte for byte: scripts that read them from the
    // command line keep working.
    return QStringLiteral("提示: 合并成功（")
           + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("）！");
}

QString checkFailedMessage(MergeCheckFailure failure)
{
    // The window's words here too, for the same reason.
    switch (failure) {
    case MergeCheckFailure::NoOutputFolder:
        return QStringLiteral("提示: 请选择保存目录！");
    case MergeCheckFailure::NoOutputName:
        return QStringLiteral("提示: 请输入新文件名 ！");
    case MergeCheckFailure::TooFewFiles:
        return QStringLiteral("提示: 只有两个以上的文件才能合并呀！");
    case MergeCheckFailure::DuplicatesInBook:
        return QStringLiteral(
            "提示: 合并为电子书时不能清除重复行，请取消“清除重复内容/清除重复行”！");
    case MergeCheckFailure::None:
        break;
    }
    return {};
}

QString mergeStoppingMessage()
{
    return QStringLiteral("提示: 正在停止合并…（再按一次 Ctrl+C 立即退出）");
}

QString mergeStoppedMessage()
{
    // The window's words for a stopped merge.
    return QStringLiteral("提示: 合并已停止，原有文件未改动。");
}
