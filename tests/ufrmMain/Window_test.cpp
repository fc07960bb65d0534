/*
 * Exercises the main window as constructed from a fresh settings store: the names, texts, fonts,
 * hints, menus, Tab order and positions of its controls, how they move when the window grows or
 * shrinks, what the first show prepares, and how Enter behaves. The Window fixture builds one
 * window per test, and its helpers look up a named child and read its geometry. Position tests
 * call show() first, because the window takes its final size and place only on its first show.
 */
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"
#include "support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Window : public ::testing::Test {
protected:
    // Forwards to the free control helper with this window; defaulting T to QWidget lets geometry,
    // font and hint checks skip a cast.
    template<class T = QWidget> T *control(const char *name) { return ::control<T>(window, name); }
    // Geometry is relative to the parent, so a control inside a group box is placed within that
    // box; chkEncode at (332, 50) is inside grp2, not the client area.
    QRect place(const char *name) { return control(name)->geometry(); }
    // The central widget is the clientScroller scroll area, so this is the client area actually
    // shown below the menu bar, whatever size the scrolled content has.
    QRect clientArea() { return window.centralWidget()->geometry(); }

    OwnSettings settings;
    // Declared after settings so that the store exists before the window takes it; swapping the
    // two members would hand the window an unbuilt store.
    TfrmMain window{settings.store()};
};

TEST_F(Window, hasTheCaptionAndEveryControlByName)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Yovask txt 文本文件快速合并工具 V3.0"));
    EXPECT_FALSE(window.windowIcon().isNull());
    // Streaming the name makes a failure report which control is missing.
    for (const char *name :
         {"grp1", "lbl4", "chkKeepOnTop", "sg", "grp2", "chkAddFileName", "chkAddBlankLine", "grp3",
          "lbl1", "lbl5", "edtOutputFolder", "edtOutputName", "btnBrowse", "cbbFileType", "lblMsg",
          "btnMerge", "chkDeleteRepeat", "lbl2", "chkEncode"})
        EXPECT_NE(window.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
}

TEST_F(Window, controlsStartWithTheirDesignedTexts)
{
    EXPECT_EQ(control<QGroupBox>("grp1")->title(), QStringLiteral("第一 步：拖放文件"));
    EXPECT_EQ(control<QGroupBox>("grp2")->title(), QStringLiteral("第二步：合并选项"));
    EXPECT_EQ(control<QGroupBox>("grp3")->title(), QStringLiteral("第三步：文件输出"));
    EXPECT_EQ(control<QLabel>("lbl4")->text(),
              QStringLiteral(
                  "【请把 txt 或 rtf 文件拖放到下面： 双击打开，拖动第一列排序，右键删除或清空】"));
    EXPECT_EQ(control<QCheckBox>("chkKeepOnTop")->text(), QStringLiteral("前端显示"));
    EXPECT_EQ(control<QCheckBox>("chkAddFileName")->text(),
              QStringLiteral("在文件内容前加注文件名"));
    EXPECT_EQ(control<QCheckBox>("chkAddBlankLine")->text(),
              QStringLiteral("在每个文件内容后加空行"));
    EXPECT_EQ(control<QCheckBox>("chkDeleteRepeat")->text(),
              QStringLiteral("清除重复内容/清除重复行"));
    EXPECT_EQ(control<QLabel>("lbl2")->text(), QStringLiteral("编码："));
    EXPECT_EQ(control<QLabel>("lbl1")->text(), QStringLiteral("保存目录:"));
    EXPECT_EQ(control<QLabel>("lbl5")->text(), QStringLiteral("新文件名:"));
    EXPECT_EQ(control<QPushButton>("btnMerge")->text(), QStringLiteral("最后一步：合并"));
    EXPECT_TRUE(control<QPushButton>("btnBrowse")->text().isEmpty());
    EXPECT_EQ(control<QLabel>("lblMsg")->text(), QStringLiteral("提示:"));
    EXPECT_EQ(control<QLineEdit>("edtOutputName")->text(), QStringLiteral("新文件名"));

    // Despite the chk prefix, this is the encoding combo box.
    const QComboBox *encodings = control<QComboBox>("chkEncode");
    QStringList items;
    for (int i = 0; i < encodings->count(); ++i)
        items.append(encodings->itemText(i));
    EXPECT_EQ(items, (QStringList{QStringLiteral("ANSI"), QStringLiteral("Unicode"),
                                  QStringLiteral("Unicode big endian"), QStringLiteral("ASCII"),
                                  QStringLiteral("UTF-8"), QStringLiteral("UTF-7")}));
    EXPECT_FALSE(encodings->isEditable());
    EXPECT_FALSE(control<QComboBox>("cbbFileType")->isEditable());
    // chkAutoDetect is not in this list, so its starting state is not checked here.
    for (const char *box : {"chkKeepOnTop", "chkAddFileName", "chkAddBlankLine", "chkDeleteRepeat"})
        EXPECT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
}

TEST_F(Window, fontsAreTheDesignedSizes)
{
    // The window font comes from Skin::font(13); the two edit boxes and lblMsg are set to 16, and
    // lblMsg is also bold.
    EXPECT_EQ(window.font().pixelSize(), 13);
    EXPECT_EQ(control("edtOutputFolder")->font().pixelSize(), 16);
    EXPECT_EQ(control("edtOutputName")->font().pixelSize(), 16);
    EXPECT_EQ(control("lblMsg")->font().pixelSize(), 16);
    EXPECT_TRUE(control("lblMsg")->font().bold());
    EXPECT_TRUE(window.font().families().contains(QStringLiteral("Noto Sans CJK SC")));
}

TEST_F(Window, onlyTheEncodingBoxesAndTheFolderButtonHaveHints)
{
    EXPECT_EQ(control("chkEncode")->toolTip(),
              QStringLiteral("如何合并后变成乱码或无内容请尝试修改此编码选项重试"));
    EXPECT_EQ(control("btnBrowse")->toolTip(), QStringLiteral("选择保存目录"));
    EXPECT_TRUE(
        control("chkAutoDetect")->toolTip().contains(QStringLiteral("只决定合并后新文件的编码")));
    // Every other child, including internal Qt widgets such as scroll bars and the viewport, must
    // carry no hint at all.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->objectName() == u"chkEncode" || widget->objectName() == u"btnBrowse"
            || widget->objectName() == u"chkAutoDetect")
            continue;
        EXPECT_TRUE(widget->toolTip().isEmpty()) << qPrintable(widget->objectName());
    }
}

TEST_F(Window, menuBarHoldsTheTwoWebCommandsOnly)
{
    QStringList captions;
    for (const QAction *action : window.menuBar()->actions()) {
        captions.append(action->text());
        // A null menu means each entry is a command on the bar itself, not a drop-down.
        EXPECT_EQ(action->menu(), nullptr);
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("官方网站"), QStringLiteral("旺旺客服")}));
}

// A plain test, because the seams must be in place before construction; the constructor fills in
// defaults only for empty seams, so this lambda replaces the real shell call and only records its
// target.
TEST(WindowMenu, webCommandsOpenTheConfiguredAddresses)
{
    QStringList opened;
    TfrmMainSeams seams;
    seams.shellOpen = [&](const QString &target) { opened.append(target); };
    OwnSettings settings;
    TfrmMain window(settings.store(), seams);

    window.findChild<QAction *>(QStringLiteral("miAngel"))->trigger();
    window.findChild<QAction *>(QStringLiteral("mniWangwang"))->trigger();

    // Recorded in trigger order: the site command first, then the chat command.
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral(TXTMERGE_SITE_URL), QStringLiteral(TXTMERGE_CHAT_URL)}));
    // Opening an address leaves the status line at its idle text.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblMsg"))->text(),
              QStringLiteral("提示:"));
}

TEST_F(Window, listContextMenuStartsWithDeleteThenClear)
{
    // pm1 is parented to the window, so findChild reaches it even though it is shown only as the
    // list's popup.
    const QMenu *menu = window.findChild<QMenu *>(QStringLiteral("pm1"));
    ASSERT_NE(menu, nullptr);
    // Only the first two entries are fixed; any entries after them are not checked.
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("删除所选记录"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("清空全部记录"));
    EXPECT_EQ(menu->actions().at(0)->objectName(), QStringLiteral("miDelete"));
    EXPECT_EQ(menu->actions().at(1)->objectName(), QStringLiteral("miClean"));
}

TEST_F(Window, tabOrderGoesGroupByGroupThenToTheMergeButton)
{
    QStringList order;
    QWidget *widget = control("chkKeepOnTop");
    // Walks the focus chain once around, starting and ending at chkKeepOnTop, and keeps only
    // widgets that accept Tab focus.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != control("chkKeepOnTop"));
    const QStringList designed = {
        QStringLiteral("chkKeepOnTop"),    QStringLiteral("sg"),
        QStringLiteral("chkAddFileName"),  QStringLiteral("chkAddBlankLine"),
        QStringLiteral("chkDeleteRepeat"), QStringLiteral("chkEncode"),
        QStringLiteral("chkAutoDetect"),   QStringLiteral("edtOutputFolder"),
        QStringLiteral("btnBrowse"),       QStringLiteral("edtOutputName"),
        QStringLiteral("cbbFileType"),     QStringLiteral("btnMerge")};
    QStringList named;
    // Filtering by name drops unnamed and internal widgets in the chain, so only the relative
    // order of the designed controls is compared.
    for (const QString &name : order)
        if (designed.contains(name))
            named.append(name);
    EXPECT_EQ(named,
              (QStringList{QStringLiteral("chkKeepOnTop"), QStringLiteral("sg"),
                           QStringLiteral("chkAddFileName"), QStringLiteral("chkAddBlankLine"),
                           QStringLiteral("chkDeleteRepeat"), QStringLiteral("chkEncode"),
                           QStringLiteral("chkAutoDetect"), QStringLiteral("edtOutputFolder"),
                           QStringLiteral("btnBrowse"), QStringLiteral("edtOutputName"),
                           QStringLiteral("cbbFileType"), QStringLiteral("btnMerge")}));
}

TEST_F(Window, clientAreaIsTheDesignedSizeWithControlsInTheirPlaces)
{
    window.show();
    // 674 × 482 is the designed client size; the menu bar's height lies outside it.
    EXPECT_EQ(clientArea().size(), QSize(674, 482));
    EXPECT_EQ(place("grp1"), QRect(5, 8, 664, 183));
    EXPECT_EQ(place("sg"), QRect(5, 53, 654, 125));
    EXPECT_EQ(place("grp2"), QRect(5, 204, 664, 85));
    EXPECT_EQ(place("chkEncode"), QRect(332, 50, 153, 24));
    EXPECT_EQ(place("grp3"), QRect(5, 302, 664, 112));
    EXPECT_EQ(place("edtOutputFolder"), QRect(80, 27, 522, 27));
    EXPECT_EQ(place("btnBrowse"), QRect(608, 27, 48, 27));
    EXPECT_EQ(place("btnMerge"), QRect(464, 422, 197, 53));
    // Only the corner is checked; the width is derived, 464 − 5 − 8 = 451 at design size.
    EXPECT_EQ(place("lblMsg").topLeft(), QPoint(5, 445));
}

TEST_F(Window, extraWidthWidensAndExtraHeightOpensAboveTheBottomRow)
{
    window.show();
    // With 100 more pixels of width (dw) and 60 more of height (dh), the layout adds dw to widths
    // and right-hand x values, and dh only to the bottom row's y values.
    window.resize(window.width() + 100, window.height() + 60);
    // Resizing is asynchronous on some platforms, so the test polls until the client area reaches
    // 674 + 100 by 482 + 60.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clientArea().size() == QSize(774, 542); }))
        << clientArea().width() << "x" << clientArea().height();

    EXPECT_EQ(place("grp1"), QRect(5, 8, 764, 183));
    EXPECT_EQ(place("sg"), QRect(5, 53, 754, 125));
    // x = 563 + 100; the box stays anchored to the right of the grown grp1.
    EXPECT_EQ(place("chkKeepOnTop"), QRect(663, 23, 85, 22));
    EXPECT_EQ(place("grp2"), QRect(5, 204, 764, 85));
    EXPECT_EQ(place("chkAddFileName"), QRect(10, 25, 190, 22));
    EXPECT_EQ(place("chkDeleteRepeat"), QRect(290, 25, 195, 22));
    // Unchanged, because only the widths of the groups, the list and the edit boxes grow.
    EXPECT_EQ(place("chkEncode"), QRect(332, 50, 153, 24));
    EXPECT_EQ(place("grp3"), QRect(5, 302, 764, 112));
    EXPECT_EQ(place("edtOutputFolder"), QRect(80, 27, 622, 27));
    EXPECT_EQ(place("edtOutputName"), QRect(80, 66, 622, 27));
    EXPECT_EQ(place("btnBrowse"), QRect(708, 27, 48, 27));
    EXPECT_EQ(place("cbbFileType"), QRect(708, 67, 48, 24));
    // (464 + 100, 422 + 60): the bottom row moves right and down, and the extra height opens above
    // it.
    EXPECT_EQ(place("btnMerge"), QRect(564, 482, 197, 53));
    EXPECT_EQ(place("lblMsg").topLeft(), QPoint(5, 505));
}

TEST_F(Window, aWindowSmallerThanDesignedScrollsItsControlsInTheirPlaces)
{
    window.show();
    // The window becomes smaller than the client content's minimum size of 674 × 482, so the
    // scroll area must show both scroll bars.
    window.resize(window.width() - 200, window.height() - 150);
    auto *scroller = control<QScrollArea>("clientScroller");
    ASSERT_TRUE(QTest::qWaitFor([&] { return clientArea().height() < 482; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->verticalScrollBar()->isVisible(); }));
    EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
    // The content keeps its designed size and places; only the view onto it scrolls.
    EXPECT_EQ(place("grp1"), QRect(5, 8, 664, 183));
    EXPECT_EQ(place("btnMerge"), QRect(464, 422, 197, 53));
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    // Maps the button's position from client coordinates into viewport coordinates after scrolling
    // to both maxima, to show the bottom-right control can be fully brought into view.
    const QRect merge =
        control("btnMerge")
            ->geometry()
            .translated(control("client")->mapTo(scroller->viewport(), QPoint(0, 0)));
    EXPECT_TRUE(scroller->viewport()->rect().contains(merge));
}

TEST_F(Window, firstShowPreparesTheListAndTakesDrops)
{
    // Drops are enabled by FormShow, which runs only on the first setVisible(true).
    EXPECT_FALSE(window.acceptDrops());
    window.show();
    EXPECT_TRUE(window.acceptDrops());
    // One row only: the header row that InitGridHeader prepares, with no files listed.
    EXPECT_EQ(control<StringGrid>("sg")->RowCount(), 1);
}

class EnterKey : public Window, public ::testing::WithParamInterface<const char *> {};

TEST_P(EnterKey, inABoxOrCheckBoxPressesTheMergeButton)
{
    window.show();
    int presses = 0;
    QObject::connect(control<QPushButton>("btnMerge"), &QPushButton::clicked,
                     [&presses] { ++presses; });
    QWidget *target = control(GetParam());
    // Records a check box's state so the test can confirm that Enter pressed the merge button
    // instead of toggling the box.
    const bool tickedBefore =
        qobject_cast<QCheckBox *>(target) && qobject_cast<QCheckBox *>(target)->isChecked();

    QTest::keyClick(target, Qt::Key_Return);
    // The event filter masks out KeypadModifier, so keypad Enter counts like Return.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);

    // Two presses, because with an empty list the check fails and no run starts; during a run,
    // Enter would be swallowed without a click.
    EXPECT_EQ(presses, 2);
    // The merge command ran its checks: an empty list cannot be merged.
    EXPECT_EQ(control<QLabel>("lblMsg")->text(),
              QStringLiteral("提示: 只有两个以上的文件才能合并呀！"));
    if (auto *box = qobject_cast<QCheckBox *>(target)) {
        EXPECT_EQ(box->isChecked(), tickedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, EnterKey,
                         ::testing::Values("edtOutputFolder", "edtOutputName", "chkKeepOnTop",
                                           "chkAddFileName", "chkAddBlankLine", "chkDeleteRepeat",
                                           "chkEncode", "cbbFileType"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Each control's name becomes the test name suffix; the names contain
                             // only letters and digits, as test names require.
                             return std::string(info.param);
                         });

} // namespace
