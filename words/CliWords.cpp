#include "words/CliWords.h"

QString mergeStoppingText()
{
    return QStringLiteral("提示: 正在停止合并…（再按一次 Ctrl+C 立即退出）");
}
