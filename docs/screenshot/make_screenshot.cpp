// Shows the window with a few files listed and saves a picture of it.
#include "ufrmMain/TfrmMain.h"

#include "IniHelper/SettingsStore.h"
#include "controls/Skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The picture's path is the only argument; without it the run ends with 2.
    if (argc < 2) {
        qWarning("usage: make_screenshot OUTPUT.png");
        return 2;
    }
    QApplication::setFont(Skin::font(13));

    // Every demo file lives in this temporary folder, which QTemporaryDir removes when main
    // returns.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/demo-XXXXXX"));
    const QString folder = dir.path() + QStringLiteral("/小说");
    QDir().mkpath(folder);
    QList<QUrl> files;
    const QStringList names = {QStringLiteral("第一章 风起.txt"), QStringLiteral("第二章 云涌.txt"),
                               QStringLiteral("第三章 归来.txt"), QStringLiteral("后记.rtf")};
    // Each file is 170 lines longer than the one before: 300, 470, 640 and 810 lines.
    int lines = 300;
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        // A file that cannot be created ends the run with 1, as a failed save does.
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < lines; ++i)
            file.write("The quick brown fox jumps over the lazy dog.\r\n");
        lines += 170;
        files.append(QUrl::fromLocalFile(file.fileName()));
    }

    // Settings of its own, so that the picture never changes the user's.
    TfrmMain window{SettingsStore(dir.path() + QStringLiteral("/Config.ini"))};
    window.show();
    // The four files are handed over as if they had been dropped on the window.
    window.WMDropFiles(files);
    // A finished merge of the listed chapters, with both name and blank lines.
    window.findChild<QCheckBox *>(QStringLiteral("chkAddFileName"))->setChecked(true);
    window.findChild<QCheckBox *>(QStringLiteral("chkAddBlankLine"))->setChecked(true);
    window.findChild<QLineEdit *>(QStringLiteral("edtOutputFolder"))->setText(folder + u'/');
    window.findChild<QLineEdit *>(QStringLiteral("edtOutputName"))->setText(QStringLiteral("全集"));
    window.findChild<QPushButton *>(QStringLiteral("btnMerge"))->click();
    // The picture is taken once the event loop has run for 500 ms, so the window has had a chance
    // to paint; the exit code tells whether the save worked.
    QTimer::singleShot(500, &window, [&] {
        const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
