// Lists N empty text files in the real window as a drop does, then clears
// them through the context menu's entry, and prints both times in
// milliseconds: until every row is listed and the window has caught up with
// its events, and until the list is empty again.
//   listtime N
#include "IniHelper/SettingsStore.h"
#include "controls/StringGrid.h"
#include "ufrmMain/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// Lets the window handle whatever its last step left waiting: repaints above all.
void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QTemporaryDir> runtimeFolder;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        runtimeFolder = std::make_unique<QTemporaryDir>();
        if (runtimeFolder->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
    }
    QApplication app(argc, argv);
    bool isNumber = false;
    const int count = argc == 2 ? QString::fromLocal8Bit(argv[1]).toInt(&isNumber) : 0;
    if (!isNumber || count < 1) {
        std::fprintf(stderr, "usage: listtime N\n");
        return 2;
    }

    QTemporaryDir files;
    QTemporaryDir settingsFolder;
    if (!files.isValid() || !settingsFolder.isValid()) {
        std::fprintf(stderr, "listtime: no temporary folder\n");
        return 1;
    }
    QList<QUrl> items;
    items.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const QString path = files.filePath(QStringLiteral("第%1章.txt").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "listtime: cannot make %s\n", qPrintable(path));
            return 1;
        }
        items << QUrl::fromLocalFile(path);
    }

    TfrmMain window(SettingsStore(settingsFolder.filePath(QStringLiteral("Config.ini"))));
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    drainEvents();
    const auto *sg = window.findChild<StringGrid *>(QStringLiteral("sg"));
    auto *miClean = window.findChild<QAction *>(QStringLiteral("miClean"));
    if (!sg || !miClean) {
        std::fprintf(stderr, "listtime: the window has no list or no clear entry\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    window.WMDropFiles(items);
    drainEvents();
    const qint64 listNs = clock.nsecsElapsed();
    if (sg->RowCount() != count + 1) {
        std::fprintf(stderr, "listtime: %d rows listed of %d\n", sg->RowCount() - 1, count);
        return 1;
    }

    clock.restart();
    miClean->trigger();
    drainEvents();
    const qint64 clearNs = clock.nsecsElapsed();
    if (sg->RowCount() != 1) {
        std::fprintf(stderr, "listtime: %d rows left after clearing\n", sg->RowCount() - 1);
        return 1;
    }

    std::printf("list_ms=%.1f clear_ms=%.1f\n", listNs / 1e6, clearNs / 1e6);
    return 0;
}
