#include "ufrmMain/TfrmMain.h"

#include "IniHelper/SettingsKeys.h"
#include "ShellHelper/ShellOpen.h"
#include "controls/AccessibleDropDown.h"
#include "controls/AddFilesDialogs.h"
#include "controls/ErrorBox.h"
#include "controls/FolderChooser.h"
#include "controls/Skin.h"
#include "controls/StringGrid.h"
#include "merge/text/Encoding.h"
#include "ufrmMain/WindowPlacement.h"
#include "words/WindowWords.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace {
// The client area as designed, below the menu bar.
constexpr int designWidth = 674;
constexpr int designHeight = 482;
} // namespace

TfrmMain::TfrmMain(SettingsStore settings, TfrmMainSeams seams, QWidget *parent)
    : QMainWindow(parent)
    , m_settings(std::move(settings))
    , m_seams(std::move(seams))
{
    if (!m_seams.shellOpen)
        m_seams.shellOpen = ShellOpen;
    if (!m_seams.chooseFolder)
        m_seams.chooseFolder = ChooseFolder;
    if (!m_seams.showErrorBox)
        m_seams.showErrorBox = ShowErrorBox;
    if (!m_seams.chooseTextFiles)
        m_seams.chooseTextFiles = ChooseTextFiles;
    if (!m_seams.chooseFolderToAdd)
        m_seams.chooseFolderToAdd = ChooseFolderToAdd;

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Yovask txt 文本文件快速合并工具 V3.0"));
    setWindowIcon(Skin::applicationIcon());
    setFont(Skin::font(13));

    nameDropDownsByTheirLabels();
    createMenus();
    createControls();
    Skin::apply(this);
    resize(designWidth, designHeight + menuBar()->sizeHint().height());
}

void TfrmMain::createMenus()
{
    miAngel = menuBar()->addAction(QStringLiteral("官方网站"));
    miAngel->setObjectName(QStringLiteral("miAngel"));
    connect(miAngel, &QAction::triggered, this, &TfrmMain::miAngelClick);
    mniWangwang = menuBar()->addAction(QStringLiteral("旺旺客服"));
    mniWangwang->setObjectName(QStringLiteral("mniWangwang"));
    connect(mniWangwang, &QAction::triggered, this, &TfrmMain::mniWangwangClick);
}

void TfrmMain::createControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setMinimumSize(designWidth, designHeight);
    // On a screen too small for the designed size (a high scale on a small
    // one) the window is smaller and the controls scroll, all reachable.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("clientScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(m_client);
    // Scrolling follows the focus; the area itself is no stop of the Tab
    // round, where it would stand unseen and unnamed.
    scroller->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(scroller);
    m_client->installEventFilter(this);

    const auto named = [](QWidget *widget, const char16_t *name) {
        widget->setObjectName(QString::fromUtf16(name));
        return widget;
    };

    grp1 = new QGroupBox(QStringLiteral("第一 步：拖放文件"), m_client);
    named(grp1, u"grp1");
    lbl4 = new QLabel(
        QStringLiteral(
            "【请把 txt 或 rtf 文件拖放到下面： 双击打开，拖动第一列排序，右键删除或清空】"),
        grp1);
    named(lbl4, u"lbl4");
    chkKeepOnTop = new QCheckBox(QStringLiteral("前端显示"), grp1);
    named(chkKeepOnTop, u"chkKeepOnTop");
    sg = new StringGrid(grp1);
    named(sg, u"sg");

    grp2 = new QGroupBox(QStringLiteral("第二步：合并选项"), m_client);
    named(grp2, u"grp2");
    chkAddFileName = new QCheckBox(QStringLiteral("在文件内容前加注文件名"), grp2);
    named(chkAddFileName, u"chkAddFileName");
    chkAddBlankLine = new QCheckBox(QStringLiteral("在每个文件内容后加空行"), grp2);
    named(chkAddBlankLine, u"chkAddBlankLine");
    chkDeleteRepeat = new QCheckBox(QStringLiteral("清除重复内容/清除重复行"), grp2);
    named(chkDeleteRepeat, u"chkDeleteRepeat");
    lbl2 = new QLabel(QStringLiteral("编码："), grp2);
    named(lbl2, u"lbl2");
    chkEncode = new QComboBox(grp2);
    named(chkEncode, u"chkEncode");
    chkEncode->addItems(encodingNames());
    chkEncode->setCurrentIndex(0);
    chkEncode->setToolTip(QStringLiteral("如何合并后变成乱码或无内容请尝试修改此编码选项重试"));
    chkAutoDetect = new QCheckBox(QStringLiteral("自动识别文件编码"), grp2);
    named(chkAutoDetect, u"chkAutoDetect");
    chkAutoDetect->setToolTip(
        QStringLiteral("勾选后按每个文件自身的编码读取（GBK、UTF-8、Unicode 等混在一起也不乱码），"
                       "上面的“编码”只决定合并后新文件的编码"));

    grp3 = new QGroupBox(QStringLiteral("第三步：文件输出"), m_client);
    named(grp3, u"grp3");
    lbl1 = new QLabel(QStringLiteral("保存目录:"), grp3);
    named(lbl1, u"lbl1");
    lbl5 = new QLabel(QStringLiteral("新文件名:"), grp3);
    named(lbl5, u"lbl5");
    edtOutputFolder = new QLineEdit(grp3);
    named(edtOutputFolder, u"edtOutputFolder");
    edtOutputFolder->setText(SettingsKeys::LastFolder.defaultValue());
    // File managers send a path as text too; a file dropped on a box must
    // reach the intake instead of being typed into the box.
    edtOutputFolder->setAcceptDrops(false);
    btnBrowse = new QPushButton(grp3);
    named(btnBrowse, u"btnBrowse");
    btnBrowse->setIcon(Skin::folderPicture());
    btnBrowse->setIconSize(QSize(27, 27));
    btnBrowse->setToolTip(QStringLiteral("选择保存目录"));
    edtOutputName = new QLineEdit(QStringLiteral("新文件名"), grp3);
    named(edtOutputName, u"edtOutputName");
    edtOutputName->setAcceptDrops(false);
    cbbFileType = new QComboBox(grp3);
    named(cbbFileType, u"cbbFileType");
    cbbFileType->addItems(
        {QStringLiteral(".txt"), QStringLiteral(".rtf"), QStringLiteral(".epub")});
    cbbFileType->setCurrentIndex(0);

    btnMerge = new QPushButton(mergeCaption(), m_client);
    named(btnMerge, u"btnMerge");
    btnMerge->setIcon(Skin::mergePicture());
    btnMerge->setIconSize(QSize(48, 48));
    btnMerge->setDefault(true);
    lblMsg = new QLabel(idleStatusText(), m_client);
    named(lblMsg, u"lblMsg");
    prgMerge = new QProgressBar(m_client);
    named(prgMerge, u"prgMerge");
    prgMerge->setTextVisible(false);
    prgMerge->hide();

    for (QLineEdit *edit : {edtOutputFolder, edtOutputName})
        edit->setFont(Skin::font(16));
    lblMsg->setFont(Skin::font(16, true));

    // Focus goes group by group, as the groups stand from top to bottom.
    QWidget *tabOrder[] = {chkKeepOnTop,    sg,
                           chkAddFileName,  chkAddBlankLine,
                           chkDeleteRepeat, chkEncode,
                           chkAutoDetect,   edtOutputFolder,
                           btnBrowse,       edtOutputName,
                           cbbFileType,     btnMerge};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    for (QWidget *label :
         {static_cast<QWidget *>(lbl1), static_cast<QWidget *>(lbl2), static_cast<QWidget *>(lbl4),
          static_cast<QWidget *>(lbl5), static_cast<QWidget *>(lblMsg)})
        label->setFocusPolicy(Qt::NoFocus);

    // What a screen reader says of each control: a label's text for the box it
    // stands by, a name where nothing on screen says it.
    lbl1->setBuddy(edtOutputFolder);
    lbl5->setBuddy(edtOutputName);
    lbl2->setBuddy(chkEncode);
    btnBrowse->setAccessibleName(QStringLiteral("选择保存目录"));
    sg->setAccessibleName(QStringLiteral("文件列表"));
    cbbFileType->setAccessibleName(QStringLiteral("文件类型"));
    prgMerge->setAccessibleName(QStringLiteral("合并进度"));
    // Qt's bar tells a screen reader nothing of its moves.
    connect(prgMerge, &QProgressBar::valueChanged, this, [this](int value) {
        QAccessibleValueChangeEvent moved(prgMerge, value);
        QAccessible::updateAccessibility(&moved);
    });

    // Enter in a box or a check box presses the merge button, as the default
    // button of a dialog would; a main window has no default button of its own.
    for (QWidget *widget :
         {static_cast<QWidget *>(edtOutputFolder), static_cast<QWidget *>(edtOutputName),
          static_cast<QWidget *>(chkKeepOnTop), static_cast<QWidget *>(chkAddFileName),
          static_cast<QWidget *>(chkAddBlankLine), static_cast<QWidget *>(chkDeleteRepeat),
          static_cast<QWidget *>(chkEncode), static_cast<QWidget *>(chkAutoDetect),
          static_cast<QWidget *>(cbbFileType)})
        widget->installEventFilter(this);
    btnMerge->installEventFilter(this);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    miDelete = pm1->addAction(QStringLiteral("删除所选记录"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    miClean = pm1->addAction(QStringLiteral("清空全部记录"));
    miClean->setObjectName(QStringLiteral("miClean"));
    miSortByName = pm1->addAction(QStringLiteral("按文件名排序"));
    miSortByName->setObjectName(QStringLiteral("miSortByName"));
    miSortByNameDesc = pm1->addAction(QStringLiteral("按文件名倒序"));
    miSortByNameDesc->setObjectName(QStringLiteral("miSortByNameDesc"));
    sg->setPopupMenu(pm1);
    createListCommands();

    connect(miDelete, &QAction::triggered, this, &TfrmMain::miDeleteClick);
    connect(miClean, &QAction::triggered, this, &TfrmMain::miCleanClick);
    connect(miSortByName, &QAction::triggered, this, &TfrmMain::miSortByNameClick);
    connect(miSortByNameDesc, &QAction::triggered, this, &TfrmMain::miSortByNameDescClick);
    connect(sg, &StringGrid::dblClick, this, &TfrmMain::sgDblClick);
    sg->onGetAlignment = [this](int ARow, int ACol, Qt::Alignment &h, Qt::Alignment &v) {
        sgGetAlignment(ARow, ACol, h, v);
    };

    connect(chkKeepOnTop, &QCheckBox::toggled, this, &TfrmMain::chkKeepOnTopClick);
    connect(chkAddFileName, &QCheckBox::toggled, this, &TfrmMain::chkAddFileNameClick);
    connect(chkAddBlankLine, &QCheckBox::toggled, this, &TfrmMain::chkAddBlankLineClick);
    connect(chkDeleteRepeat, &QCheckBox::toggled, this, &TfrmMain::chkDeleteRepeatClick);
    connect(chkEncode, &QComboBox::activated, this, &TfrmMain::chkEncodeChange);
    connect(chkAutoDetect, &QCheckBox::toggled, this, &TfrmMain::chkAutoDetectClick);
    connect(edtOutputFolder, &QLineEdit::textChanged, this, &TfrmMain::edtOutputFolderChange);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmMain::btnBrowseClick);
    connect(btnMerge, &QPushButton::clicked, this, &TfrmMain::btnMergeClick);

    layoutControls();
}

// Places as designed at 96 dpi; extra width widens the groups, the list and
// the edit boxes, extra height opens above the bottom row.
void TfrmMain::layoutControls()
{
    const int dw = std::max(0, m_client->width() - designWidth);
    const int dh = std::max(0, m_client->height() - designHeight);

    grp1->setGeometry(5, 8, 664 + dw, 183);
    lbl4->setGeometry(10, 26, 644 + dw, 16);
    chkKeepOnTop->setGeometry(563 + dw, 23, 85, 22);
    sg->setGeometry(5, 53, 654 + dw, 125);

    grp2->setGeometry(5, 204, 664 + dw, 85);
    chkAddFileName->setGeometry(10, 25, 190, 22);
    chkAddBlankLine->setGeometry(10, 51, 190, 22);
    chkDeleteRepeat->setGeometry(290, 25, 195, 22);
    lbl2->setGeometry(290, 54, 45, 16);
    chkEncode->setGeometry(332, 50, 153, 24);
    chkAutoDetect->setGeometry(495, 51, 160 + dw, 22);

    grp3->setGeometry(5, 302, 664 + dw, 112);
    lbl1->setGeometry(10, 33, 644 + dw, 16);
    lbl5->setGeometry(10, 72, 644 + dw, 16);
    edtOutputFolder->setGeometry(80, 27, 522 + dw, 27);
    btnBrowse->setGeometry(608 + dw, 27, 48, 27);
    edtOutputName->setGeometry(80, 66, 522 + dw, 27);
    cbbFileType->setGeometry(608 + dw, 67, 48, 24);

    btnMerge->setGeometry(464 + dw, 422 + dh, 197, 53);
    lblMsg->setGeometry(5, 445 + dh, 464 + dw - 5 - 8, 19);
    prgMerge->setGeometry(5, 467 + dh, 464 + dw - 5 - 8, 8);
}

void TfrmMain::setVisible(bool visible)
{
    // Before the native window is shown, so that stay-on-top from the options
    // needs no second showing.
    const bool first = visible && !m_shown;
    if (first) {
        m_shown = true;
        FormShow();
    }
    QMainWindow::setVisible(visible);
    if (first) {
        placeOnDesktop();
        // Focus starts where the Tab round starts.
        chkKeepOnTop->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// The designed size is the client area's, below the menu bar, whose height
// is only final once the window is shown; centred on the desktop, and made
// smaller where the desktop is, with room for the scroll bar that then shows.
void TfrmMain::placeOnDesktop()
{
    const QSize designed = size() + QSize(designWidth, designHeight) - centralWidget()->size();
    const QScreen *desktop = screen();
    if (!desktop) {
        resize(designed);
        return;
    }
    const QRect available = desktop->availableGeometry();
    const QSize decorations = frameGeometry().size() - size();
    QSize wanted = designed + decorations;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (wanted.height() > available.height())
        wanted.rwidth() += scrollBar;
    if (wanted.width() > available.width())
        wanted.rheight() += scrollBar;
    const QRect frame = placeWithin(available, wanted);
    resize(frame.size() - decorations);
    move(frame.topLeft());
}

void TfrmMain::FormShow()
{
    InitGridHeader();
    setAcceptDrops(true);
    LoadOptions();
}

// Closing while a merge runs stops it at its next checkpoint; the output it
// would have replaced stays as it was.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (m_merging)
        m_runStop.request_stop();
    QMainWindow::closeEvent(event);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        layoutControls();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // During a run the button stops it; Enter, often pressed twice,
            // must not.
            if (!m_merging)
                btnMerge->click();
            return true;
        }
    }
    // The second half of a double click on the merge button would stop the
    // run that the first half started.
    if (watched == btnMerge && event->type() == QEvent::MouseButtonDblClick && m_merging)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::miAngelClick()
{
    m_seams.shellOpen(QStringLiteral(TXTMERGE_SITE_URL));
}

void TfrmMain::mniWangwangClick()
{
    m_seams.shellOpen(QStringLiteral(TXTMERGE_CHAT_URL));
}
