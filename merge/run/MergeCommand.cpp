#include "merge/run/MergeCommand.h"

bool isBlankForCheck(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

QString noOutputFolderText()
{
    return QStringLiteral("提示: 请选择保存目录！");
}

QString noOutputNameText()
{
    return QStringLiteral("提示: 请输入新文件名 ！");
}

QString tooFewFilesText()
{
    return QStringLiteral("提示: 只有两个以上的文件才能合并呀！");
}

MergeCheck CheckMergeCommand(QStringView outputFolder, QStringView outputName,
                             qsizetype fileRowCount)
{
    if (isBlankForCheck(outputFolder))
        return {false, noOutputFolderText(), MergeFocus::OutputFolder};
    if (isBlankForCheck(outputName))
        return {false, noOutputNameText(), MergeFocus::OutputName};
    if (fileRowCount < 2)
        return {false, tooFewFilesText(), MergeFocus::None};
    return {};
}
