#pragma once

#include "IniHelper/SettingsStore.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <stop_token>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class StringGrid;
struct FileRow;
struct ListedFile;

// What a test cannot answer; an empty member is replaced by the real one.
struct TfrmMainSeams {
    std::function<void(const QString &target)> shellOpen;  // real: ShellOpen
    std::function<QString(QWidget *owner)> chooseFolder;   // real: the folder dialog; "" on cancel
    std::function<void(const QString &text)> showErrorBox; // real: ShowErrorBox
    // real: ChooseTextFiles; none on cancel
    std::function<QStringList(QWidget *owner)> chooseTextFiles;
    // real: ChooseFolderToAdd; "" on cancel
    std::function<QString(QWidget *owner, const QString &caption)> chooseFolderToAdd;
};

// The program's one window: the file list, the merge options, the output and
// the merge button, with the status line at the bottom.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    // The options are loaded from settings and saved to it.
    explicit TfrmMain(SettingsStore settings, TfrmMainSeams seams = {}, QWidget *parent = nullptr);

    // The steps of one drop, items in drop order.
    void WMDropFiles(const QList<QUrl> &droppedItems);
    // Files a later start of the program handed over: the window comes
    // forward and takes them as a drop; none only bring it forward.
    void takeHandedFiles(const QList<QUrl> &items);

    // The first show runs FormShow just before the window appears.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // window
    void createControls();
    void createMenus();
    void layoutControls();
    void placeOnDesktop();
    void FormShow();
    void miAngelClick();
    void mniWangwangClick();

    // file list
    void InitGridHeader();
    void sgGetAlignment(int ARow, int ACol, Qt::Alignment &HAlign, Qt::Alignment &VAlign) const;
    void miDeleteClick();
    void miCleanClick();
    void sgDblClick();
    // Ways in besides a drop, and keys for the list's commands.
    void createListCommands();
    void miAddFilesClick();
    void miAddFolderClick(bool withSubfolders);
    void listPaths(const QStringList &paths);
    void moveCurrentRow(int by);
    // The grid's cells are the list; only these two know which column holds
    // which part of a file row.
    void appendFileRows(const QList<ListedFile> &files);
    FileRow fileRowAt(int r) const;

    // order of the list
    void miSortByNameClick();
    void miSortByNameDescClick();
    void sortRowsByName(bool descending);

    // options
    void LoadOptions();
    void chkKeepOnTopClick();
    void chkAddFileNameClick();
    void chkAddBlankLineClick();
    void chkDeleteRepeatClick();
    void chkEncodeChange();
    void chkAutoDetectClick();
    void edtOutputFolderChange();
    void btnBrowseClick();
    void applyStayOnTop(bool onTop);
    void noteOptionSaved(bool saved);

    // merge
    void btnMergeClick();
    void MergeFiles();
    // Asks a running merge to stop at its next checkpoint.
    void stopMerge();

    SettingsStore m_settings;
    TfrmMainSeams m_seams;
    bool m_shown = false;
    bool m_merging = false;
    // Whether the status line has said that the options cannot be saved.
    bool m_toldOptionsUnsaved = false;
    // Asked to stop by the merge button and Esc during a run, and when the
    // window closes during one.
    std::stop_source m_runStop;

    QMenu *pm1 = nullptr;
    QAction *miDelete = nullptr;
    QAction *miClean = nullptr;
    QAction *miSortByName = nullptr;
    QAction *miSortByNameDesc = nullptr;
    QAction *miAddFiles = nullptr;
    QAction *miAddFolder = nullptr;
    QAction *miAddFolderTree = nullptr;
    QAction *miMoveUp = nullptr;
    QAction *miMoveDown = nullptr;
    QAction *miAngel = nullptr;
    QAction *mniWangwang = nullptr;
    QGroupBox *grp1 = nullptr;
    QLabel *lbl4 = nullptr;
    QCheckBox *chkKeepOnTop = nullptr;
    StringGrid *sg = nullptr;
    QGroupBox *grp2 = nullptr;
    QCheckBox *chkAddFileName = nullptr;
    QCheckBox *chkAddBlankLine = nullptr;
    QGroupBox *grp3 = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lbl5 = nullptr;
    QLineEdit *edtOutputFolder = nullptr;
    QLineEdit *edtOutputName = nullptr;
    QPushButton *btnBrowse = nullptr;
    QComboBox *cbbFileType = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnMerge = nullptr;
    QCheckBox *chkDeleteRepeat = nullptr;
    QLabel *lbl2 = nullptr;
    QComboBox *chkEncode = nullptr;
    QCheckBox *chkAutoDetect = nullptr;
    QProgressBar *prgMerge = nullptr;
    QWidget *m_client = nullptr;
};
