#pragma once

#include <QString>

// "提示: 合并成功（hh:mm:ss）！" with the current local time: the status line
// after a finished merge.
QString mergeSucceededText();
