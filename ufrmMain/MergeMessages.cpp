/*
 * Builds the Chinese status-line texts and button captions that the main window shows around a
 * merge: success with the time, the reason a check failed, a stopped run, the current phase, and
 * reports on the encodings files were read in. Each function only formats text; only the success
 * text depends on the clock.
 */
#include "ufrmMain/MergeMessages.h"

#include <QTime>

QString mergeSucceededText()
{
    // Zero-padded 24-hour time, for example 09:05:07.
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
    // None, like any value outside the listed cases, falls through to an empty string.
    case MergeCheckFailure::None:
        break;
    }
    return {};
}

QString mergeStoppedText()
{
    return QStringLiteral("提示: 合并已停止，原有文件未改动。");
}

QString mergePhaseText(RunPhase phase)
{
    switch (phase) {
    case RunPhase::Reading:
        return QStringLiteral("提示: 正在读取文件…");
    // The three duplicate-removal phases share one text, so the status line does not change as
    // spilling and merging runs go on.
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
        // A linear search, which keeps encodings and names aligned by index. For example, (a,
        // GBK), (b, UTF-8), (c, GBK) gives [GBK, UTF-8] with [[a, c], [b]], which produces two
        // sentences. An empty list produces an empty string.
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
    // A heading line, then one line per file; with no files, only the heading is left.
    QStringList lines{QStringLiteral("各文件读取所用的编码：")};
    for (const auto &[name, encoding] : files)
        lines.append(name + QStringLiteral("：") + encoding);
    return lines.join(u'\n');
}
