#include "ufrmMain/MergeMessages.h"

#include <QTime>

QString mergeSucceededText()
{
    return QStringLiteral("提示: 合并成功（")
           + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("）！");
}
