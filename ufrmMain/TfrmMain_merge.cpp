// The merge button: the command's checks, then the run over the listed rows
// with the options as the controls hold them at each moment.
#include "ufrmMain/TfrmMain.h"

#include "controls/Skin.h"
#include "controls/StringGrid.h"
#include "merge/base/Exceptions.h"
#include "merge/base/RunControl.h"
#include "merge/disk/FileReading.h"
#include "merge/files/FileRow.h"
#include "merge/run/MergeCommand.h"
#include "merge/run/MergeOptions.h"
#include "merge/run/MergeRun.h"
#include "merge/text/Codec.h"
#include "merge/text/Encoding.h"
#include "merge/text/EncodingDetection.h"
#include "ufrmMain/RunProgress.h"
#include "words/MergeWords.h"
#include "words/WindowWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>

#include <algorithm>

namespace {

// The progress bar's range: fine enough for a wide window.
constexpr int kProgressSteps = 10000;

// The files with bytes that are not text, as many of their names as fit on
// label after before, the others as "…"; the first always, shortened to the
// room left.
QString fittingNotTextFiles(const QLabel &label, const QString &before,
                            const QList<std::pair<QString, QString>> &files)
{
    QStringList names;
    for (const auto &[name, line] : files)
        names.append(name);
    const QFontMetrics metrics(label.font());
    const int room = label.contentsRect().width();
    bool more = false;
    QString text = notTextFilesText(names, more);
    while (names.size() > 1 && metrics.horizontalAdvance(before + text) > room) {
        names.removeLast();
        more = true;
        text = notTextFilesText(names, more);
    }
    const int over = metrics.horizontalAdvance(before + text) - room;
    if (over > 0 && !names.isEmpty()) {
        const int nameRoom = metrics.horizontalAdvance(names.first()) - over;
        names.first() = metrics.elidedText(names.first(), Qt::ElideMiddle, std::max(nameRoom, 0));
        if (names.first().isEmpty())
            names.clear();
        text = notTextFilesText(names, more || names.isEmpty());
    }
    return text;
}

// The options as the window's controls hold them when the run asks, so a
// change made while the run lets the window work applies from then on.
class ControlOptions final : public MergeOptions {
public:
    ControlOptions(const QCheckBox *addFileName, const QCheckBox *addBlankLine,
                   const QCheckBox *removeDuplicates, const QComboBox *encoding,
                   const QLineEdit *outputFolder, const QLineEdit *outputName,
                   const QComboBox *outputExtension, const QCheckBox *detectInputEncoding)
        : m_addFileName(addFileName)
        , m_addBlankLine(addBlankLine)
        , m_removeDuplicates(removeDuplicates)
        , m_encoding(encoding)
        , m_outputFolder(outputFolder)
        , m_outputName(outputName)
        , m_outputExtension(outputExtension)
        , m_detectInputEncoding(detectInputEncoding)
    {
    }
    bool addFileName() const override { return m_addFileName->isChecked(); }
    bool addBlankLine() const override { return m_addBlankLine->isChecked(); }
    bool removeDuplicates() const override { return m_removeDuplicates->isChecked(); }
    Encoding encoding() const override { return SelectedEncoding(m_encoding->currentText()); }
    QString outputFolder() const override { return m_outputFolder->text(); }
    QString outputName() const override { return m_outputName->text(); }
    QString outputExtension() const override { return m_outputExtension->currentText(); }
    bool detectInputEncoding() const override { return m_detectInputEncoding->isChecked(); }

private:
    const QCheckBox *m_addFileName;
    const QCheckBox *m_addBlankLine;
    const QCheckBox *m_removeDuplicates;
    const QComboBox *m_encoding;
    const QLineEdit *m_outputFolder;
    const QLineEdit *m_outputName;
    const QComboBox *m_outputExtension;
    const QCheckBox *m_detectInputEncoding;
};

// The listed files that a run passed over, as it does a name that is no
// longer there or names a folder, by their paths in list order.
QStringList passedOver(const QList<FileRow> &rows)
{
    QStringList paths;
    for (const FileRow &row : rows) {
        const QString path = row.path();
        try {
            if (!isFileToMerge(path))
                paths.append(path);
        } catch (const Exception &) {
            // Unreachable, not missing: a run meeting it fails and says so.
        }
    }
    return paths;
}

} // namespace

void TfrmMain::btnMergeClick()
{
    // During a run the button says "停止合并" and stops it.
    if (m_merging) {
        stopMerge();
        return;
    }
    MergeCheck check =
        CheckMergeCommand(edtOutputFolder->text(), edtOutputName->text(), sg->RowCount() - 1);
    if (check.passed)
        check =
            CheckBookMerge(cbbFileType->currentText() == u".epub", chkDeleteRepeat->isChecked());
    if (!check.passed) {
        lblMsg->setText(mergeCheckText(check.failure));
        if (check.focus == MergeFocus::OutputFolder)
            edtOutputFolder->setFocus();
        else if (check.focus == MergeFocus::OutputName)
            edtOutputName->setFocus();
        else if (check.focus == MergeFocus::RemoveDuplicates)
            chkDeleteRepeat->setFocus();
        return;
    }
    MergeFiles();
}

void TfrmMain::stopMerge()
{
    if (m_merging)
        m_runStop.request_stop();
}

void TfrmMain::MergeFiles()
{
    // The run works on a copy of the rows: deleting, moving or clearing rows
    // while it runs changes nothing of this merge.
    QList<FileRow> rows;
    const int rowCount = sg->RowCount();
    for (int row = 1; row < rowCount; ++row)
        rows.append(fileRowAt(row));

    ControlOptions options(chkAddFileName, chkAddBlankLine, chkDeleteRepeat, chkEncode,
                           edtOutputFolder, edtOutputName, cbbFileType, chkAutoDetect);
    // A fresh stop request for every run: one asked of a run that ended
    // must not stop the next.
    m_runStop = std::stop_source();
    RunControl control{[] { QCoreApplication::processEvents(); }, m_runStop.get_token()};
    // A failed run leaves the status line as it found it.
    const QString statusBefore = lblMsg->text();
    const QString tipBefore = lblMsg->toolTip();
    // One bar over the whole run, which never goes back: a phase that cannot
    // say how far it is, or files read a second time, leave it where it is.
    const auto show = [this, &options](RunPhase phase, qint64 done, qint64 total) {
        lblMsg->setText(mergePhaseText(phase));
        const int value =
            int(runShare(phase, done, total, options.removeDuplicates()) * kProgressSteps);
        prgMerge->setValue(std::max(prgMerge->value(), value));
    };
    control.report = show;
    MergeRun run(options);
    run.setControl(std::move(control));
    const QList<FileRow> listed = rows;
    run.setProgress([&show](const MergeProgress &progress) {
        // Bytes, and each file as one more, so that a list of empty files
        // moves the bar too.
        show(RunPhase::Reading,
             progress.filesDone + std::min(progress.bytesRead, progress.totalBytes),
             progress.fileCount + progress.totalBytes);
    });
    run.setErrorHandler(m_seams.showErrorBox);
    QList<FileEncoding> detected;
    QList<FileEncoding> undetected;
    // A run that writes again for a changed output reads the files twice,
    // in the same encodings.
    QSet<QString> reported;
    run.setInputReport([&](const QString &path, const DetectedEncoding &found) {
        if (!options.detectInputEncoding() || reported.contains(path))
            return;
        reported.insert(path);
        const FileEncoding file{QFileInfo(path).fileName(), found.codec->displayName()};
        detected.append(
            found.confident ? file : FileEncoding{file.first, guessedEncodingName(file.second)});
        if (!found.confident)
            undetected.append(file);
    });

    // Path to its name and its tooltip line, in the order first read.
    QStringList notTextPaths;
    QHash<QString, std::pair<QString, QString>> notText;
    run.setNotTextReport([&](const QString &path, qsizetype bytes, const Codec &codec) {
        if (!notText.contains(path))
            notTextPaths.append(path);
        const QString name = QFileInfo(path).fileName();
        notText.insert(path, {name, notTextFileLine(name, bytes, codec.displayName())});
    });

    // Esc anywhere in the window stops the run, as the button does.
    QShortcut escape(QKeySequence(Qt::Key_Escape), this);
    escape.setContext(Qt::WindowShortcut);
    connect(&escape, &QShortcut::activated, this, &TfrmMain::stopMerge);

    m_merging = true;
    btnMerge->setText(mergeStopCaption());
    btnMerge->setIcon(Skin::stopPicture());
    // From its first moment the run says so: the last run's words are gone.
    lblMsg->setText(mergePhaseText(RunPhase::Reading));
    lblMsg->setToolTip(QString());
    prgMerge->setRange(0, kProgressSteps);
    prgMerge->setValue(0);
    prgMerge->show();
    const MergeResult result = run.run(std::move(rows));
    prgMerge->hide();
    btnMerge->setText(mergeCaption());
    btnMerge->setIcon(Skin::mergePicture());
    m_merging = false;
    // A failure was shown in the error box.
    switch (result.outcome) {
    case RunOutcome::Done: {
        const QStringList missing = passedOver(listed);
        const QString before = mergeSucceededText() + undetectedEncodingsText(undetected)
                               + missingFilesText(missing.size());
        QList<std::pair<QString, QString>> notTextFiles;
        for (const QString &path : std::as_const(notTextPaths))
            notTextFiles.append(notText.value(path));
        lblMsg->setText(before + fittingNotTextFiles(*lblMsg, before, notTextFiles));
        QStringList tips;
        if (!notTextFiles.isEmpty())
            tips.append(notTextFilesTip(notTextFiles));
        if (!missing.isEmpty())
            tips.append(missingFilesTip(missing));
        if (!detected.isEmpty())
            tips.append(inputEncodingsText(detected));
        lblMsg->setToolTip(tips.join(QStringLiteral("\n\n")));
        break;
    }
    case RunOutcome::Stopped:
        lblMsg->setText(mergeStoppedText());
        break;
    case RunOutcome::Failed:
        lblMsg->setText(statusBefore);
        lblMsg->setToolTip(tipBefore);
        break;
    }
}
