#include "words/WindowWords.h"

#include <QStringList>

QString idleStatusText()
{
    return QStringLiteral("提示:");
}

QString notMergeableKindText()
{
    return QStringLiteral("提示: 只能合并.txt或.rtf文件！");
}

QString noTextFilesInFolderText()
{
    return QStringLiteral("提示: 文件夹里没有.txt或.rtf文件！");
}

QString mergePhaseText(RunPhase phase)
{
    switch (phase) {
    case RunPhase::Reading:
        return QStringLiteral("提示: 正在读取文件…");
    case RunPhase::RemovingDuplicates:
    case RunPhase::SpillingRuns:
    case RunPhase::MergingRuns:
        return QStringLiteral("提示: 正在清除重复行…");
    case RunPhase::Writing:
        return QStringLiteral("提示: 正在写入新文件…");
    }
    return {};
}

QString mergeCaption()
{
    return QStringLiteral("最后一步：合并");
}

QString mergeStopCaption()
{
    return QStringLiteral("停止合并");
}

QString undetectedEncodingsText(const QList<FileEncoding> &undetected)
{
    // Grouped by encoding, in the order the files came.
    QStringList encodings;
    QList<QStringList> names;
    for (const auto &[name, encoding] : undetected) {
        qsizetype at = encodings.indexOf(encoding);
        if (at < 0) {
            at = encodings.size();
            encodings.append(encoding);
            names.append(QStringList());
        }
        names[at].append(name);
    }
    QString text;
    for (qsizetype i = 0; i < encodings.size(); ++i)
        text += QStringLiteral("无法识别编码，已按 %1 读取：%2。")
                    .arg(encodings[i], names[i].join(QStringLiteral("、")));
    return text;
}

QString inputEncodingsText(const QList<FileEncoding> &files)
{
    QStringList lines{QStringLiteral("各文件读取所用的编码：")};
    for (const auto &[name, encoding] : files)
        lines.append(name + QStringLiteral("：") + encoding);
    return lines.join(u'\n');
}
