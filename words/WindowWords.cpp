/*
 * Builds the window's status-line texts, button captions and tooltips from literals and the given
 * arguments, keeping no state. The list helpers group or join their inputs into one string.
 * missingFilesText and undetectedEncodingsText return an empty string when there is nothing to
 * report, and notTextFilesText does so when there are no names and more is false.
 */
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
    // The three duplicate-removal phases share one message, so the status line does not change
    // between them.
    case RunPhase::SpillingRuns:
    case RunPhase::MergingRuns:
        return QStringLiteral("提示: 正在清除重复行…");
    case RunPhase::Writing:
        return QStringLiteral("提示: 正在写入新文件…");
    }
    // Reached when phase matches none of the cases, giving an empty text.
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
    // names[i] always holds the files read in encodings[i]; the two lists grow together.
    QList<QStringList> names;
    for (const auto &[name, encoding] : undetected) {
        // This is a linear search in first-seen order. For [(a,GBK),(b,Big5),(c,GBK)] it gives
        // encodings [GBK,Big5] and names [[a,c],[b]], so the text has two sentences with GBK
        // first.
        qsizetype at = encodings.indexOf(encoding);
        if (at < 0) {
            at = encodings.size();
            encodings.append(encoding);
            names.append(QStringList());
        }
        names[at].append(name);
    }
    QString text;
    // Each encoding gets one sentence, and the sentences are concatenated without a separator; an
    // empty list gives an empty text.
    for (qsizetype i = 0; i < encodings.size(); ++i)
        text += QStringLiteral("无法识别编码，已按 %1 读取：%2。")
                    .arg(encodings[i], names[i].join(QStringLiteral("、")));
    return text;
}

QString guessedEncodingName(const QString &encoding)
{
    return encoding + QStringLiteral("（未能识别，按此读取）");
}

QString inputEncodingsText(const QList<FileEncoding> &files)
{
    // The heading line comes first, then one line per file in input order; an empty list gives the
    // heading alone.
    QStringList lines{QStringLiteral("各文件读取所用的编码：")};
    for (const auto &[name, encoding] : files)
        lines.append(name + QStringLiteral("：") + encoding);
    return lines.join(u'\n');
}

QString handOverGaveUpText(int seconds)
{
    // arg replaces every %1, so both the Chinese and the English line carry the same number of
    // seconds.
    return QStringLiteral("txtmerge: 已打开的窗口 %1 秒内没有应答，文件在新窗口中打开。\n"
                          "txtmerge: the open window did not answer within %1 s; the files open "
                          "in a new window.\n")
        .arg(seconds);
}

QString optionsNotSavedText(const QString &path)
{
    return QStringLiteral("提示: 选项无法保存，设置文件 %1 不能写入。").arg(path);
}

QString missingFilesText(qsizetype count)
{
    if (count == 0)
        return {};
    return QStringLiteral("列表中有 %1 个文件不存在，已跳过。").arg(count);
}

QString missingFilesTip(const QStringList &paths)
{
    // Prepending the heading keeps it as the first tooltip line; with no paths, the tooltip is the
    // heading alone.
    return (QStringList{QStringLiteral("不存在而跳过的文件：")} + paths).join(u'\n');
}

QString notTextFilesText(const QStringList &names, bool more)
{
    if (names.isEmpty() && !more)
        return {};
    QString list = names.join(QStringLiteral("、"));
    // With names {x} and more true, the list becomes x, then the separator, then the ellipsis;
    // with no names, it is the ellipsis alone.
    if (more)
        list += names.isEmpty() ? QStringLiteral("…") : QStringLiteral("、…");
    return QStringLiteral("含无效字节：%1。").arg(list);
}

QString notTextFilesTip(const QList<std::pair<QString, QString>> &files)
{
    QStringList lines{QStringLiteral("含无效字节的文件：")};
    for (const auto &[name, line] : files)
        lines.append(line);
    return lines.join(u'\n');
}

QString notTextFileLine(const QString &name, qsizetype bytes, const QString &encoding)
{
    // The arg calls are chained so that bytes goes through the integer overload and is printed in
    // decimal.
    return QStringLiteral("%1：%2 个字节不是有效的 %3").arg(name).arg(bytes).arg(encoding);
}
