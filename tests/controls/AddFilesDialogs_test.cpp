/*
 * Tests ChooseTextFiles and ChooseFolderToAdd by letting each open its real modal file dialog and
 * answering it from a queued callback, as a user would. whenTheDialogOpens queues the answer
 * before the chooser is called. Once the chooser's dialog is running, the callback finds it as the
 * active modal widget, reads its settings, and accepts or rejects it. The test then checks what
 * the chooser returned. The fixture shows an owner widget to stand as the dialogs' parent.
 */
#include "controls/AddFilesDialogs.h"
#include "controls/QtTranslations.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Answers the dialog once it is open, as a user would.
void whenTheDialogOpens(std::function<void(QFileDialog *)> answer)
{
    // A zero-delay timer fires only when events are next processed, and that first happens once
    // the chooser's dialog is running. This is why the answer is queued before the call.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // An ASSERT here leaves only the lambda, so if no modal dialog is open the answer is never
        // called.
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

class AddFilesDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        owner.show();
    }

    QTemporaryDir dir;
    QWidget owner;
};

TEST_F(AddFilesDialogsTest, filesDialogTakesSeveralTextFilesFirstAndAllFilesOnRequest)
{
    for (const char *name : {"a.txt", "b.rtf"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList filters;
    QString selectedFilter;
    bool several = false;
    QWidget *parent = nullptr;
    whenTheDialogOpens([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        several = dialog->fileMode() == QFileDialog::ExistingFiles;
        parent = dialog->parentWidget();
        dialog->setDirectory(dir.path());
        // Quoted names separated by a space select both files at once in ExistingFiles mode.
        dialog->selectFile(QStringLiteral("\"a.txt\" \"b.rtf\""));
        // Accept is queued, so it runs after this callback has returned and the selection is in
        // place.
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });

    const QStringList chosen = ChooseTextFiles(&owner);

    // The text filter must come first and be the one preselected, with "所有文件 (*)" as the way to
    // pick any other file.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("文本文件 (*.txt *.rtf)"),
                                    QStringLiteral("所有文件 (*)")}));
    EXPECT_EQ(selectedFilter, filters.value(0));
    EXPECT_TRUE(several);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(chosen, (QStringList{dir.filePath(QStringLiteral("a.txt")),
                                   dir.filePath(QStringLiteral("b.rtf"))}));
}

TEST_F(AddFilesDialogsTest, folderDialogAsksForAFolderUnderTheGivenCaption)
{
    QString caption;
    bool foldersOnly = false;
    whenTheDialogOpens([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        // Both conditions are needed: Directory mode without ShowDirsOnly would still list files.
        foldersOnly = dialog->fileMode() == QFileDialog::Directory
                      && dialog->testOption(QFileDialog::ShowDirsOnly);
        dialog->setDirectory(dir.path());
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });

    EXPECT_EQ(ChooseFolderToAdd(&owner, QStringLiteral("添加文件夹")), dir.path());
    EXPECT_EQ(caption, QStringLiteral("添加文件夹"));
    EXPECT_TRUE(foldersOnly);
}

TEST_F(AddFilesDialogsTest, cancellingGivesNothing)
{
    // Each queued answer handles one chooser call, so a new one is queued before each call.
    whenTheDialogOpens([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(ChooseTextFiles(&owner), QStringList());
    whenTheDialogOpens([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(ChooseFolderToAdd(&owner, QStringLiteral("添加文件夹")), QString());
}

// In the window's language, a folder in a chooser's list is a 文件夹, not
// a "Folder" left in English among Chinese words, and its date is shown
// whole.
TEST_F(AddFilesDialogsTest, choosersNameAFoldersKindInChineseAndShowItsDateWhole)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The guard puts back the system locale when the test ends, including by skip or failure.
    const auto systemLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    if (!installQtTranslations())
        GTEST_SKIP() << "Qt's Chinese catalogue (qt6-translations-l10n) is not installed";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const std::pair<const char *, std::function<void()>> choosers[] = {
        {"files", [this] { ChooseTextFiles(&owner); }},
        {"folder", [this] { ChooseFolderToAdd(&owner, QStringLiteral("添加文件夹")); }},
    };
    for (const auto &[label, choose] : choosers) {
        SCOPED_TRACE(label);
        QString kind;
        whenTheDialogOpens([&](QFileDialog *dialog) {
            dialog->setDirectory(dir.path());
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            ASSERT_NE(view, nullptr);
            // Returns the text in column 2 for the "sub" row, or an empty string until the model
            // has read the folder. qWaitFor polls it until it is filled.
            const auto subKind = [view] {
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row) {
                    const QModelIndex name = view->model()->index(row, 0, root);
                    if (name.data().toString() == QStringLiteral("sub"))
                        return view->model()->index(row, 2, root).data().toString();
                }
                return QString();
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return !subKind().isEmpty(); }));
            kind = subKind();
            const QModelIndex root = view->rootIndex();
            // Column 3 holds the date. Its drawn width must fit the column's width, or the view
            // would cut it short.
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                const QString date = view->model()->index(row, 3, root).data().toString();
                EXPECT_LE(view->fontMetrics().horizontalAdvance(date),
                          view->header()->sectionSize(3))
                    << date.toStdString();
            }
            dialog->reject();
        });
        // Returns after the callback has rejected the dialog, so kind already holds what was read.
        choose();
        EXPECT_EQ(kind, QStringLiteral("文件夹"));
    }
}

} // namespace
