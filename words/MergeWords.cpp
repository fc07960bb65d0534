/*
 * Builds the merge messages that the window and the command line share, as fixed literals; only
 * mergeSucceededText reads the clock, and no function keeps any state.
 */
#include "words/MergeWords.h"

#include <QTime>

QString mergeSucceededText()
{
    // The hh:mm:ss format has no AP marker, so the time is 24-hour and zero-padded, for example
    // 09:05:07.
    return QStringLiteral("提示: 合并成功（")
           + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("）！");
}

QString mergeCheckText(MergeCheckFailure failure)
{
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
    // Only None leaves the switch by break, so it gets the empty text that the header promises.
    return {};
}

QString mergeStoppedText()
{
    return QStringLiteral("提示: 合并已停止，原有文件未改动。");
}
