#include "ufrmMain/TfrmMain.h"

#include "controls/StringGrid.h"
#include "merge/files/FileList.h"
#include "merge/files/FileRow.h"
#include "merge/text/FileReading.h"
#include "merge/text/LineList.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMimeData>

namespace {

// How long the intake reads items before it lets events through again.
constexpr qint64 IntakeBatchMs = 15;

// A drop of items (file URLs or web links) that we can take as a copy. Taking
// anything else, a move above all, could make the source delete the files.
bool offersItems(const QDropEvent *event)
{
    return event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction);
}

} // namespace

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TfrmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (!offersItems(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    if (!offersItems(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The intake runs after the drop has finished, so that the program the files
    // came from is not kept waiting while a long list is taken in.
    QMetaObject::invokeMethod(
        this, [this, items = event->mimeData()->urls()] { WMDropFiles(items); },
        Qt::QueuedConnection);
}

void TfrmMain::WMDropFiles(const QList<QUrl> &droppedItems)
{
    // A copy: handlers that run between two batches must not change the list we walk.
    const QList<QUrl> items = droppedItems;
    lblMsg->setText(QString());
    const QLocale locale;
    qsizetype next = 0;
    while (next < items.size()) {
        // Events are let through before each batch, as they would be before each
        // item, often enough that the window keeps repainting; a batch goes into
        // the list in one step, which is what makes a long list quick.
        QCoreApplication::processEvents();
        QList<FileRow> batch;
        bool refused = false;
        QElapsedTimer batchTime;
        batchTime.start();
        do {
            const QString path = DroppedLocalPath(items.at(next));
            // The kind from the name alone: a refused item's entry is never read.
            if (path.isEmpty() || !IsMergeableKind(FileKind(fileRowFor(path).fileName))) {
                refused = true;
                break;
            }
            batch.append(fileRowFor(path, locale));
            ++next;
        } while (next < items.size() && !batchTime.hasExpired(IntakeBatchMs));
        appendFileRows(batch);
        if (refused) {
            lblMsg->setText(QStringLiteral("提示: 只能合并.txt或.rtf文件！"));
            return;
        }
    }
}

void TfrmMain::appendFileRows(const QList<FileRow> &rows)
{
    // Each row is numbered by its index when appended, as if appended alone.
    QList<QStringList> cells;
    cells.reserve(rows.size());
    int r = sg->RowCount();
    for (const FileRow &row : rows)
        cells.append({QString::number(r++), row.fileName, row.sizeText, row.folder});
    sg->appendRows(cells);
}

FileRow TfrmMain::fileRowAt(int r) const
{
    return FileRow(sg->Cells(3, r), sg->Cells(1, r), sg->Cells(2, r));
}

void TfrmMain::InitGridHeader()
{
    sg->setCells(0, 0, QStringLiteral("序号"));
    sg->setCells(1, 0, QStringLiteral("文件名"));
    sg->setCells(2, 0, QStringLiteral("文件大小"));
    sg->setCells(3, 0, QStringLiteral("所在路径"));
    sg->setColWidths(0, 50);
    sg->setColWidths(1, 240);
    sg->setColWidths(2, 120);
    sg->setColWidths(3, 300);
}

void TfrmMain::sgGetAlignment(int, int ACol, Qt::Alignment &HAlign, Qt::Alignment &VAlign) const
{
    if (ACol == 0)
        HAlign = Qt::AlignHCenter;
    VAlign = Qt::AlignVCenter;
}

void TfrmMain::miDeleteClick()
{
    const int r = sg->Row();
    if (r != 0)
        sg->removeRows(r, 1);
}

void TfrmMain::miCleanClick()
{
    // Events are let through before every column, so the window stays usable
    // during a long clear; a drop or a delete may change the rows meanwhile.
    for (int c = 0; c < sg->ColCount(); ++c) {
        QCoreApplication::processEvents();
        sg->clearColumn(c);
    }
    sg->setRowCount(1);
}

void TfrmMain::sgDblClick()
{
    const int r = sg->Row();
    if (r == 0)
        return;
    const QString path = fileRowAt(r).path();
    if (isRegularFile(path))
        m_seams.shellOpen(path);
}
