#include "ufrmMain/TfrmMain.h"

#include "controls/StringGrid.h"
#include "merge/base/FilePath.h"
#include "merge/base/RunControl.h"
#include "merge/disk/FileReading.h"
#include "merge/files/FileList.h"
#include "merge/files/FileRow.h"
#include "merge/files/FolderFiles.h"
#include "merge/files/NaturalOrder.h"
#include "merge/text/LineList.h"
#include "words/WindowWords.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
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
        QList<ListedFile> batch;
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
            batch.append(listedFileFor(path, locale));
            ++next;
        } while (next < items.size() && !batchTime.hasExpired(IntakeBatchMs));
        appendFileRows(batch);
        if (refused) {
            lblMsg->setText(notMergeableKindText());
            return;
        }
    }
}

void TfrmMain::appendFileRows(const QList<ListedFile> &files)
{
    // Each row is numbered by its index when appended, as if appended alone.
    QList<QStringList> cells;
    cells.reserve(files.size());
    int r = sg->RowCount();
    for (const ListedFile &file : files)
        cells.append({QString::number(r++), file.row.fileName, file.sizeText, file.row.folder});
    sg->appendRows(cells);
}

FileRow TfrmMain::fileRowAt(int r) const
{
    return FileRow(sg->Cells(3, r), sg->Cells(1, r));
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

// The list's commands after the two it always had, each showing its keys. Keys
// that act on rows work while the list has the focus, so that Delete still
// deletes a character in a box; adding files works anywhere in the window.
void TfrmMain::createListCommands()
{
    const auto keys = [](QAction *action, const QKeySequence &sequence, QWidget *scope) {
        action->setShortcut(sequence);
        action->setShortcutContext(scope->isWindow() ? Qt::WindowShortcut
                                                     : Qt::WidgetWithChildrenShortcut);
        action->setShortcutVisibleInContextMenu(true);
        scope->addAction(action);
    };
    keys(miDelete, QKeySequence(Qt::Key_Delete), sg);
    keys(miClean, QKeySequence(Qt::CTRL | Qt::Key_Delete), sg);

    pm1->addSeparator();
    miAddFiles = pm1->addAction(QStringLiteral("添加文件…"));
    miAddFiles->setObjectName(QStringLiteral("miAddFiles"));
    keys(miAddFiles, QKeySequence(Qt::CTRL | Qt::Key_O), this);
    miAddFolder = pm1->addAction(QStringLiteral("添加文件夹…"));
    miAddFolder->setObjectName(QStringLiteral("miAddFolder"));
    keys(miAddFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
    miAddFolderTree = pm1->addAction(QStringLiteral("添加文件夹（含子文件夹）…"));
    miAddFolderTree->setObjectName(QStringLiteral("miAddFolderTree"));

    // Moving by keys has no menu entry: the menu acts on the row, not on the pointer.
    miMoveUp = new QAction(QStringLiteral("上移所选记录"), this);
    miMoveUp->setObjectName(QStringLiteral("miMoveUp"));
    keys(miMoveUp, QKeySequence(Qt::ALT | Qt::Key_Up), sg);
    miMoveDown = new QAction(QStringLiteral("下移所选记录"), this);
    miMoveDown->setObjectName(QStringLiteral("miMoveDown"));
    keys(miMoveDown, QKeySequence(Qt::ALT | Qt::Key_Down), sg);

    // Enter on the list does what a double-click does.
    connect(sg, &StringGrid::enterPressed, this, &TfrmMain::sgDblClick);
    connect(miAddFiles, &QAction::triggered, this, &TfrmMain::miAddFilesClick);
    connect(miAddFolder, &QAction::triggered, this, [this] { miAddFolderClick(false); });
    connect(miAddFolderTree, &QAction::triggered, this, [this] { miAddFolderClick(true); });
    connect(miMoveUp, &QAction::triggered, this, [this] { moveCurrentRow(-1); });
    connect(miMoveDown, &QAction::triggered, this, [this] { moveCurrentRow(1); });
}

void TfrmMain::miAddFilesClick()
{
    QStringList paths = m_seams.chooseTextFiles(this);
    if (paths.isEmpty())
        return;
    sortByFileName(paths, NaturalOrder());
    listPaths(paths);
}

void TfrmMain::miAddFolderClick(bool withSubfolders)
{
    const QString caption =
        withSubfolders ? QStringLiteral("添加文件夹（含子文件夹）") : QStringLiteral("添加文件夹");
    const QString folder = m_seams.chooseFolderToAdd(this, caption);
    if (folder.isEmpty())
        return;
    // A big tree takes a while to read: the window keeps repainting meanwhile.
    const NaturalOrder order;
    const RunControl control{[] { QCoreApplication::processEvents(); }, {}};
    const QStringList paths =
        control.whilePumping([&] { return textFilesInFolder(folder, withSubfolders, order); });
    if (paths.isEmpty()) {
        lblMsg->setText(noTextFilesInFolderText());
        return;
    }
    listPaths(paths);
}

// Through the intake of a drop, so that a chosen file is judged and listed
// exactly as a dropped one.
void TfrmMain::listPaths(const QStringList &paths)
{
    QList<QUrl> items;
    items.reserve(paths.size());
    for (const QString &path : paths)
        items.append(fileUrl(path));
    WMDropFiles(items);
}

// As a drag of the number cell moves it: the whole row with its number.
void TfrmMain::moveCurrentRow(int by)
{
    const int from = sg->Row();
    const int to = from + by;
    if (from == 0 || to < 1 || to >= sg->RowCount())
        return;
    sg->moveRow(from, to);
    sg->scrollTo(sg->currentIndex());
}
