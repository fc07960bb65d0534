#include "ufrmMain/TfrmMain.h"

#include "controls/StringGrid.h"
#include "merge/files/FileList.h"
#include "merge/files/FileRow.h"
#include "merge/text/FileReading.h"
#include "merge/text/LineList.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>

namespace {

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
    // A copy: handlers that run between two paths must not change the list we walk.
    const QList<QUrl> items = droppedItems;
    lblMsg->setText(QString());
    const QLocale locale;
    for (const QUrl &item : items) {
        QCoreApplication::processEvents();
        const QString path = DroppedLocalPath(item);
        // The kind from the name alone: a refused item's entry is never read.
        if (path.isEmpty() || !IsMergeableKind(FileKind(fileRowFor(path).fileName))) {
            lblMsg->setText(QStringLiteral("提示: 只能合并.txt或.rtf文件！"));
            return;
        }
        appendFileRow(fileRowFor(path, locale));
    }
}

void TfrmMain::appendFileRow(const FileRow &row)
{
    sg->setRowCount(sg->RowCount() + 1);
    const int r = sg->RowCount() - 1;
    sg->setCells(0, r, QString::number(r));
    sg->setCells(1, r, row.fileName);
    sg->setCells(2, r, row.sizeText);
    sg->setCells(3, r, row.folder);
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
    // Events are let through before every column and every cell, so the window stays
    // usable during a long clear; a drop or a delete may change the rows meanwhile.
    for (int c = 0; c < sg->ColCount(); ++c) {
        QCoreApplication::processEvents();
        const int rows = sg->RowCount();
        for (int r = 1; r < rows; ++r) {
            QCoreApplication::processEvents();
            if (r < sg->RowCount())
                sg->setCells(c, r, QString());
        }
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
