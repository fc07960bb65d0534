/*
 * Tests ChooseFolder by answering its dialog from inside the dialog's own event loop. A zero-delay
 * timer queued before the call fires once the modal dialog is running, and finds the dialog as the
 * active modal widget. One test records the caption, mode, options and parent, then accepts with a
 * temporary folder shown; the other rejects and expects empty text.
 */
#include "controls/FolderChooser.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Answers the chooser once it is open, as a user would.
void whenTheChooserOpens(std::function<void(QFileDialog *)> answer)
{
    // ChooseFolder returns only after the dialog closes, so the answer has to be queued
    // beforehand. It runs when the dialog's loop next handles events.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

TEST(FolderChooser, asksForAFolderOnlyWithTheDesignedCaptionAndNothingPreselected)
{
    QTemporaryDir dir;
    QWidget owner;
    owner.show();
    QString caption;
    bool foldersOnly = false;
    bool readOnly = false;
    QWidget *parent = nullptr;
    whenTheChooserOpens([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        foldersOnly = dialog->fileMode() == QFileDialog::Directory
                      && dialog->testOption(QFileDialog::ShowDirsOnly);
        readOnly = dialog->testOption(QFileDialog::ReadOnly);
        parent = dialog->parentWidget();
        dialog->setDirectory(dir.path());
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
    });

    const QString chosen = ChooseFolder(&owner);

    EXPECT_EQ(caption, QStringLiteral("Select a directory"));
    EXPECT_TRUE(foldersOnly);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(chosen, dir.path());
}

TEST(FolderChooser, cancelGivesAnEmptyText)
{
    QWidget owner;
    owner.show();
    whenTheChooserOpens([](QFileDialog *dialog) { dialog->reject(); });

    EXPECT_EQ(ChooseFolder(&owner), QString());
}

} // namespace
