#include "cli/Messages.h"

#include <QTime>

QString mergeDoneMessage()
{
    // The window's words, byte for byte: scripts that read them from the
    // command line keep working.
    return QStringLiteral("提示: 合并成功（")
           + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("）！");
}
