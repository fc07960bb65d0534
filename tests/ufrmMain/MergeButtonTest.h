#pragma once

// What the merge button's test files share: a window with its own settings,
// a temporary folder to merge in, and ways to list files and to act while a
// run lets the window work.
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/Files.h"
#include "support/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class MergeButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        open();
    }
    void TearDown() override { window.reset(); }

    // The window on the test's settings file, shown, its output "all" in the
    // test's folder; a failure goes to errors.
    void open()
    {
        seams.showErrorBox = [this](const QString &text) { errors.append(text); };
        window = std::make_unique<TfrmMain>(settings.store(), seams);
        window->show();
        // A first start leaves all three merge options unticked.
        control<QLineEdit>("edtOutputFolder")->setText(folder);
        control<QLineEdit>("edtOutputName")->setText(QStringLiteral("all"));
    }

    template<class T = QWidget> T *control(const char *name) { return ::control<T>(*window, name); }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Lists files as the drop would: number, name, size text, folder.
    void list(const QStringList &names)
    {
        StringGrid *grid = control<StringGrid>("sg");
        for (const QString &name : names) {
            const int row = grid->RowCount();
            grid->setRowCount(row + 1);
            grid->setCells(0, row, QString::number(row));
            grid->setCells(1, row, name);
            grid->setCells(2, row, QStringLiteral("0.00 KB"));
            grid->setCells(3, row, folder);
        }
    }
    QString status() { return control<QLabel>("lblMsg")->text(); }
    QStringList folderEntries() const
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    void pressMerge() { QTest::mouseClick(control<QPushButton>("btnMerge"), Qt::LeftButton); }
    // Runs once inside the merge, when it first lets the window work.
    void duringTheRun(std::function<void()> action)
    {
        QMetaObject::invokeMethod(window.get(), std::move(action), Qt::QueuedConnection);
    }

    QTemporaryDir dir;
    QString folder;
    TfrmMainSeams seams;
    QStringList errors;
    OwnSettings settings;
    std::unique_ptr<TfrmMain> window;
};
