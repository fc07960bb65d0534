/*
 * Checks how the main window loads its options from a settings file, corrects them and writes them
 * back: the order of writes on a first start, the encoding index, the output folder and its
 * home-folder default, the rules that keep duplicate removal apart from the file-name and
 * blank-line options, stay-on-top, and the folder chooser. WriteRecorder turns each change of a
 * watched control into a snapshot of the file, which it then deletes, so a test sees each burst of
 * writes on its own; configValue reads the file as it stands at the end.
 */
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/Skin.h"
#include "controls/StringGrid.h"
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

// "Key=Value" for every key of the file at path, in file order.
QStringList configEntries(const QString &path)
{
    // A missing or unreadable file gives an empty list, which configValue reports as "<missing>".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming strips the \r of CRLF files and surrounding spaces, and the '=' test drops
        // section headers such as [Main] and blank lines.
        line = line.trimmed();
        if (line.contains(QLatin1Char('=')))
            entries.append(line);
    }
    return entries;
}

// Records each write of the options as "Key=Value", in order. It watches the
// controls after the window's own handlers have run (each handler saves last)
// and then takes the settings file away, so the file only ever holds what was
// written since the previous observation. Valid only where nothing reads the
// file in between, that is, for clicks and for a first start.
class WriteRecorder : public QObject {
public:
    WriteRecorder(TfrmMain &window, QString configPath)
        : configPath(std::move(configPath))
    {
        // These connections are made after the window has connected its own handlers, so Qt calls
        // observe after those handlers have written the file.
        for (const char *name :
             {"chkKeepOnTop", "chkAddFileName", "chkAddBlankLine", "chkDeleteRepeat"})
            connect(window.findChild<QCheckBox *>(QLatin1String(name)), &QCheckBox::toggled, this,
                    &WriteRecorder::observe);
        connect(window.findChild<QLineEdit *>(QStringLiteral("edtOutputFolder")),
                &QLineEdit::textChanged, this, &WriteRecorder::observe);
        // activated is emitted for a choice made through the box, not for setCurrentIndex calls
        // from code.
        connect(window.findChild<QComboBox *>(QStringLiteral("chkEncode")), &QComboBox::activated,
                this, &WriteRecorder::observe);
        // Starting with no file means the first snapshot holds only writes made after the recorder
        // exists.
        QFile::remove(this->configPath);
    }
    void observe()
    {
        // Several keys written between two signals arrive together in one snapshot, in file order.
        writes.append(configEntries(configPath));
        QFile::remove(configPath);
    }
    const QString configPath;
    // A snapshot of a missing file adds nothing, so only real writes appear here.
    QStringList writes;
};

class Options : public ::testing::Test {
protected:
    void writeConfig(const QByteArray &content) { writeAll(settings.path, content); }
    // "<missing>" keeps an absent key apart from one stored with an empty value, which the
    // folder-typing test relies on.
    QString configValue(const QString &key) const
    {
        const QString prefix = key + QLatin1Char('=');
        for (const QString &entry : configEntries(settings.path))
            if (entry.startsWith(prefix))
                return entry.mid(prefix.size());
        return QStringLiteral("<missing>");
    }

    bool ticked(TfrmMain &window, const char *name)
    {
        return control<QCheckBox>(window, name)->isChecked();
    }
    static bool topmost(const TfrmMain &window)
    {
        // Stay-on-top is read from the window flags rather than from the check box, so a test sees
        // what the box's handler set on the window.
        return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }
    // The default output folder is the home folder with one trailing '/'.
    static QString home() { return QDir::homePath() + QLatin1Char('/'); }

    OwnSettings settings;
};

TEST_F(Options, firstStartWithoutSettingsFileWritesInTheDocumentedOrder)
{
    TfrmMain window(settings.store());
    // The recorder exists before show, so every write of the first start is seen: AddFileName and
    // AddBlankLine are written as 1 on the way, yet the window ends with all three merge options
    // unticked.
    WriteRecorder recorder(window, settings.path);
    window.show();

    EXPECT_EQ(recorder.writes,
              (QStringList{QStringLiteral("KeepOnTop=1"), QStringLiteral("AddFileName=1"),
                           QStringLiteral("AddBlankLine=1"), QStringLiteral("AddBlankLine=0"),
                           QStringLiteral("DeleteRepeat=0"), QStringLiteral("AddFileName=0"),
                           QStringLiteral("DeleteRepeat=0")}));
    EXPECT_TRUE(ticked(window, "chkKeepOnTop"));
    EXPECT_TRUE(topmost(window));
    EXPECT_FALSE(ticked(window, "chkAddFileName"));
    EXPECT_FALSE(ticked(window, "chkAddBlankLine"));
    EXPECT_FALSE(ticked(window, "chkDeleteRepeat"));
    EXPECT_EQ(control<QComboBox>(window, "chkEncode")->currentText(), QStringLiteral("ANSI"));
    // The home folder is shown, yet firstStartLeavesTheFileWithTheFourBoxesOnly finds no
    // LastFolder or Encoding key written.
    EXPECT_EQ(control<QLineEdit>(window, "edtOutputFolder")->text(), home());
}

TEST_F(Options, firstStartLeavesTheFileWithTheFourBoxesOnly)
{
    TfrmMain window(settings.store());
    window.show();

    EXPECT_EQ(configValue(QStringLiteral("KeepOnTop")), QStringLiteral("1"));
    EXPECT_EQ(configValue(QStringLiteral("AddFileName")), QStringLiteral("0"));
    EXPECT_EQ(configValue(QStringLiteral("AddBlankLine")), QStringLiteral("0"));
    EXPECT_EQ(configValue(QStringLiteral("DeleteRepeat")), QStringLiteral("0"));
    EXPECT_EQ(configValue(QStringLiteral("LastFolder")), QStringLiteral("<missing>"));
    EXPECT_EQ(configValue(QStringLiteral("Encoding")), QStringLiteral("<missing>"));
}

TEST_F(Options, storedNameAndBlankLineLoadTickedAndAreWrittenAgain)
{
    // Ticking saves "1" again: stored in another form, the rewrite shows.
    writeConfig("[Main]\r\nAddFileName=7\r\nAddBlankLine=7\r\nDeleteRepeat=0\r\nKeepOnTop=0\r\n"
                "Encoding=4\r\n");
    TfrmMain window(settings.store());
    window.show();

    EXPECT_TRUE(ticked(window, "chkAddFileName"));
    EXPECT_TRUE(ticked(window, "chkAddBlankLine"));
    EXPECT_FALSE(ticked(window, "chkDeleteRepeat"));
    EXPECT_FALSE(ticked(window, "chkKeepOnTop"));
    // KeepOnTop=0 leaves the window without the stay-on-top flag.
    EXPECT_FALSE(topmost(window));
    EXPECT_EQ(configValue(QStringLiteral("AddFileName")), QStringLiteral("1"));
    EXPECT_EQ(configValue(QStringLiteral("AddBlankLine")), QStringLiteral("1"));
    EXPECT_EQ(configValue(QStringLiteral("DeleteRepeat")), QStringLiteral("0"));
    EXPECT_EQ(configValue(QStringLiteral("KeepOnTop")), QStringLiteral("0"));
    // Encoding=4 selects index 4, UTF-8.
    EXPECT_EQ(control<QComboBox>(window, "chkEncode")->currentText(), QStringLiteral("UTF-8"));
}

TEST_F(Options, storedDuplicateRemovalWithANameOptionLoadsAllThreeUnticked)
{
    // Duplicate removal stored with either name option is a combination the window does not keep:
    // all three load unticked and each is saved as 0.
    for (const QByteArray &otherSide : {QByteArray("AddFileName=1\nAddBlankLine=0\n"),
                                        QByteArray("AddFileName=0\nAddBlankLine=1\n")}) {
        writeConfig("[Main]\nDeleteRepeat=1\n" + otherSide);
        TfrmMain window(settings.store());
        window.show();

        EXPECT_FALSE(ticked(window, "chkAddFileName")) << otherSide.constData();
        EXPECT_FALSE(ticked(window, "chkAddBlankLine")) << otherSide.constData();
        EXPECT_FALSE(ticked(window, "chkDeleteRepeat")) << otherSide.constData();
        EXPECT_EQ(configValue(QStringLiteral("AddFileName")), QStringLiteral("0"));
        EXPECT_EQ(configValue(QStringLiteral("AddBlankLine")), QStringLiteral("0"));
        EXPECT_EQ(configValue(QStringLiteral("DeleteRepeat")), QStringLiteral("0"));
    }
}

TEST_F(Options, storedDuplicateRemovalAloneLoadsTicked)
{
    // With both other options off, a stored DeleteRepeat=1 is kept.
    writeConfig("[Main]\nAddFileName=0\nAddBlankLine=0\nDeleteRepeat=1\n");
    TfrmMain window(settings.store());
    window.show();

    EXPECT_FALSE(ticked(window, "chkAddFileName"));
    EXPECT_FALSE(ticked(window, "chkAddBlankLine"));
    EXPECT_TRUE(ticked(window, "chkDeleteRepeat"));
}

// One stored Encoding value with the combo index and text it should select; name labels the test
// case.
struct EncodingLoad {
    const char *name;
    QByteArray stored;
    int index;
    const char *text;
};

void PrintTo(const EncodingLoad &load, std::ostream *out)
{
    *out << load.name;
}

class EncodingLoads : public Options, public ::testing::WithParamInterface<EncodingLoad> {};

TEST_P(EncodingLoads, selectTheStoredPositionAndNeverWriteIt)
{
    writeConfig("[Main]\nEncoding=" + GetParam().stored + "\n");
    TfrmMain window(settings.store());
    window.show();

    const QComboBox *box = control<QComboBox>(window, "chkEncode");
    EXPECT_EQ(box->currentIndex(), GetParam().index);
    EXPECT_EQ(box->currentText(), QString::fromUtf8(GetParam().text));
    // The raw stored value, even "abc" or "9", is left in the file unchanged.
    EXPECT_EQ(configValue(QStringLiteral("Encoding")), QString::fromLatin1(GetParam().stored));
}

// Out-of-range numbers, 9 and -1, select nothing (index -1, empty text), while text that is not a
// number counts as 0, ANSI.
INSTANTIATE_TEST_SUITE_P(Options, EncodingLoads,
                         ::testing::Values(EncodingLoad{"five_is_utf7", "5", 5, "UTF-7"},
                                           EncodingLoad{"two_is_big_endian", "2", 2,
                                                        "Unicode big endian"},
                                           EncodingLoad{"nine_selects_nothing", "9", -1, ""},
                                           EncodingLoad{"minus_one_selects_nothing", "-1", -1, ""},
                                           EncodingLoad{"no_number_is_ansi", "abc", 0, "ANSI"}),
                         [](const ::testing::TestParamInfo<EncodingLoad> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Options, pickingAnEncodingSavesItsPosition)
{
    TfrmMain window(settings.store());
    window.show();
    QComboBox *box = control<QComboBox>(window, "chkEncode");
    // On a first start the box already shows ANSI, and no Encoding key has been written yet.
    box->setCurrentIndex(0);
    EXPECT_EQ(configValue(QStringLiteral("Encoding")), QStringLiteral("<missing>"));

    box->setFocus();
    // Two Down presses from index 0 reach index 2, so "2" is saved.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);

    EXPECT_EQ(box->currentText(), QStringLiteral("Unicode big endian"));
    EXPECT_EQ(configValue(QStringLiteral("Encoding")), QStringLiteral("2"));
}

TEST_F(Options, storedFolderIsShownAndWrittenBack)
{
    writeConfig("[Main]\nLastFolder=/srv/out/\n");
    TfrmMain window(settings.store());
    WriteRecorder recorder(window, settings.path);
    // The recorder deleted the settings file when it was created, so the stored folder is written
    // again before show; the first snapshot then shows that folder written back unchanged.
    writeConfig("[Main]\nLastFolder=/srv/out/\n");
    window.show();

    EXPECT_EQ(control<QLineEdit>(window, "edtOutputFolder")->text(), QStringLiteral("/srv/out/"));
    ASSERT_FALSE(recorder.writes.isEmpty());
    EXPECT_EQ(recorder.writes.first(), QStringLiteral("LastFolder=/srv/out/"));
}

TEST_F(Options, typingInTheFolderBoxSavesEveryKeystrokeUntrimmed)
{
    TfrmMain window(settings.store());
    window.show();
    QLineEdit *folder = control<QLineEdit>(window, "edtOutputFolder");
    // Clearing saves an empty LastFolder rather than removing the key.
    folder->clear();
    EXPECT_EQ(configValue(QStringLiteral("LastFolder")), QString());

    // The saved text matches the box exactly, leading space included.
    QTest::keyClicks(folder, QStringLiteral(" /t"));
    EXPECT_EQ(configValue(QStringLiteral("LastFolder")), QStringLiteral(" /t"));
}

TEST_F(Options, clearedFolderComesBackAsTheDefaultAndIsSaved)
{
    // An empty stored folder is replaced by the home folder, and that replacement is saved.
    writeConfig("[Main]\nLastFolder=\n");
    TfrmMain window(settings.store());
    window.show();

    EXPECT_EQ(control<QLineEdit>(window, "edtOutputFolder")->text(), home());
    EXPECT_EQ(configValue(QStringLiteral("LastFolder")), home());
}

TEST_F(Options, blankFolderIsReplacedByTheDefault)
{
    // Tabs and spaces alone count as empty too.
    writeConfig("[Main]\nLastFolder=\t \n");
    TfrmMain window(settings.store());
    window.show();

    EXPECT_EQ(control<QLineEdit>(window, "edtOutputFolder")->text(), home());
}

TEST_F(Options, nameAndExtensionStartWithTheirDesignValues)
{
    writeConfig("[Main]\nLastFolder=/srv/out/\n");
    TfrmMain window(settings.store());
    window.show();

    EXPECT_EQ(control<QLineEdit>(window, "edtOutputName")->text(), QStringLiteral("新文件名"));
    EXPECT_EQ(control<QComboBox>(window, "cbbFileType")->currentText(), QStringLiteral(".txt"));
    // ".txt", ".rtf" and ".epub" (MergeBook_test.cpp checks the order).
    EXPECT_EQ(control<QComboBox>(window, "cbbFileType")->count(), 3);
}

// The extension box keeps its narrow place in the window; every extension,
// ".epub" the widest, is still read whole beside its arrow.
TEST_F(Options, everyExtensionFitsItsBox)
{
    TfrmMain window(settings.store());
    // The skin is applied before show so the measurement uses the styled box.
    Skin::apply(&window);
    window.show();
    auto *box = control<QComboBox>(window, "cbbFileType");
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        // The option is filled as the box would paint itself, so subControlRect returns the edit
        // field left beside the arrow for that text.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = box->currentText();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        // horizontalAdvance is the text's pixel width in the box's font; it must not exceed the
        // field width.
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->currentText()), field.width())
            << box->currentText().toStdString();
    }
}

// One row of the interlock table: the boxes ticked before, the box clicked and the boxes ticked
// after, as letters F (file name), B (blank line) and D (duplicate removal), plus the snapshots
// the click writes.
struct InterlockRow {
    const char *before; // "", "F", "B", "FB" or "D"
    char click;         // 'F', 'B' or 'D'
    const char *after;
    QStringList writes;
};

void PrintTo(const InterlockRow &row, std::ostream *out)
{
    *out << (*row.before ? row.before : "none") << " click " << row.click;
}

class Interlock : public Options, public ::testing::WithParamInterface<InterlockRow> {
protected:
    // Any letter other than F or B maps to duplicate removal.
    QCheckBox *box(TfrmMain &window, char letter)
    {
        switch (letter) {
        case 'F':
            return control<QCheckBox>(window, "chkAddFileName");
        case 'B':
            return control<QCheckBox>(window, "chkAddBlankLine");
        default:
            return control<QCheckBox>(window, "chkDeleteRepeat");
        }
    }
    // Letters are collected in the fixed order F, B, D, so the result compares directly with the
    // table's strings such as "FB".
    QString state(TfrmMain &window)
    {
        QString result;
        for (char letter : {'F', 'B', 'D'})
            if (box(window, letter)->isChecked())
                result += QLatin1Char(letter);
        return result;
    }
};

TEST_P(Interlock, clickGivesTheStateAndTheWritesInOrder)
{
    TfrmMain window(settings.store());
    window.show();
    // Each before state is reached from the first-start state, all three unticked, by clicking its
    // letters; "D" alone is reachable because D ticks from nothing.
    for (const char *letter = GetParam().before; *letter; ++letter)
        click(box(window, *letter));
    // Stops the row if the setup clicks already set off the interlock.
    ASSERT_EQ(state(window), QLatin1String(GetParam().before));

    // Created only now, so it records just the writes of the tested click.
    WriteRecorder recorder(window, settings.path);
    click(box(window, GetParam().click));

    EXPECT_EQ(state(window), QLatin1String(GetParam().after));
    EXPECT_EQ(recorder.writes, GetParam().writes);
}

// Shortens the expected writes in the table below.
QString w(const char *entry)
{
    return QString::fromLatin1(entry);
}

// Ticking D while F or B is on clears everything instead, as does ticking F or B while D is on:
// for example, with F ticked, clicking D leaves none ticked and writes DeleteRepeat=0,
// AddFileName=0, DeleteRepeat=0. Clicks among F and B alone just toggle and write one key.
INSTANTIATE_TEST_SUITE_P(
    Options, Interlock,
    ::testing::Values(
        InterlockRow{"", 'F', "F", {w("AddFileName=1")}},
        InterlockRow{"", 'B', "B", {w("AddBlankLine=1")}},
        InterlockRow{"", 'D', "D", {w("DeleteRepeat=1")}},
        InterlockRow{"F", 'F', "", {w("AddFileName=0")}},
        InterlockRow{"F", 'B', "FB", {w("AddBlankLine=1")}},
        InterlockRow{"F", 'D', "", {w("DeleteRepeat=0"), w("AddFileName=0"), w("DeleteRepeat=0")}},
        InterlockRow{"B", 'F', "FB", {w("AddFileName=1")}},
        InterlockRow{"B", 'B', "", {w("AddBlankLine=0")}},
        InterlockRow{"B", 'D', "", {w("DeleteRepeat=0"), w("AddBlankLine=0"), w("DeleteRepeat=0")}},
        InterlockRow{"FB", 'F', "B", {w("AddFileName=0")}},
        InterlockRow{"FB", 'B', "F", {w("AddBlankLine=0")}},
        InterlockRow{
            "FB",
            'D',
            "",
            {w("AddBlankLine=0"), w("DeleteRepeat=0"), w("AddFileName=0"), w("DeleteRepeat=0")}},
        InterlockRow{"D", 'F', "", {w("AddFileName=0"), w("DeleteRepeat=0"), w("AddFileName=0")}},
        InterlockRow{"D", 'B', "", {w("AddBlankLine=0"), w("DeleteRepeat=0"), w("AddBlankLine=0")}},
        InterlockRow{"D", 'D', "", {w("DeleteRepeat=0")}}),
    [](const ::testing::TestParamInfo<InterlockRow> &info) {
        return std::string(*info.param.before ? info.param.before : "none") + "_click_"
               + info.param.click;
    });

// With F ticked, a first click on D clears everything, as in the table; the second click starts
// from none ticked and so ticks D alone, saved as 1 with AddFileName=0.
TEST_F(Options, clickingDuplicateRemovalAgainTicksItAlone)
{
    TfrmMain window(settings.store());
    window.show();
    click(control<QCheckBox>(window, "chkAddFileName"));
    click(control<QCheckBox>(window, "chkDeleteRepeat"));
    ASSERT_FALSE(ticked(window, "chkDeleteRepeat"));

    click(control<QCheckBox>(window, "chkDeleteRepeat"));

    EXPECT_TRUE(ticked(window, "chkDeleteRepeat"));
    EXPECT_FALSE(ticked(window, "chkAddFileName"));
    EXPECT_EQ(configValue(QStringLiteral("DeleteRepeat")), QStringLiteral("1"));
    EXPECT_EQ(configValue(QStringLiteral("AddFileName")), QStringLiteral("0"));
}

// A drop of one text file on the window, as the desktop delivers it.
bool dropTextFile(TfrmMain &window, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(300, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // A refused drag-enter means the window would not take the drop, so no drop is sent.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(300, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Acceptance only says the drop was taken; the grid row appears later, which the callers wait
    // for.
    return drop.isAccepted();
}

TEST_F(Options, stayOnTopFollowsTheBoxAndKeepsTheWindowInPlace)
{
    TfrmMain window(settings.store());
    window.show();
    ASSERT_TRUE(topmost(window));
    // Changing a window's flags can hide or move a Qt window, so the test pins a geometry and
    // checks after each toggle that the window is shown, in place and still accepting drops.
    window.setGeometry(QRect(40, 50, 700, 560));
    const QRect place = window.geometry();
    QCheckBox *keepOnTop = control<QCheckBox>(window, "chkKeepOnTop");

    click(keepOnTop);
    EXPECT_FALSE(topmost(window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), place);
    EXPECT_TRUE(window.acceptDrops());
    EXPECT_EQ(configValue(QStringLiteral("KeepOnTop")), QStringLiteral("0"));

    click(keepOnTop);
    EXPECT_TRUE(topmost(window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), place);
    EXPECT_TRUE(window.acceptDrops());
    EXPECT_EQ(configValue(QStringLiteral("KeepOnTop")), QStringLiteral("1"));
}

TEST_F(Options, dropsStillArriveAfterEachSwitchOfStayOnTop)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TfrmMain window(settings.store());
    window.show();
    QCheckBox *keepOnTop = control<QCheckBox>(window, "chkKeepOnTop");
    const StringGrid *grid = control<StringGrid>(window, "sg");

    click(keepOnTop);
    ASSERT_FALSE(topmost(window));
    EXPECT_TRUE(dropTextFile(window, file.fileName()));
    // The grid starts with one row before any file, so the first dropped file gives 2 rows and the
    // second 3.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->RowCount() == 2; }));

    click(keepOnTop);
    ASSERT_TRUE(topmost(window));
    EXPECT_TRUE(dropTextFile(window, file.fileName()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->RowCount() == 3; }));
}

// One answer of the folder chooser and the text the folder box should show afterwards.
struct ChooserAnswer {
    const char *name;
    QString answer;
    QString shown; // empty: the box keeps its text
};

void PrintTo(const ChooserAnswer &answer, std::ostream *out)
{
    *out << answer.name;
}

class Chooser : public Options, public ::testing::WithParamInterface<ChooserAnswer> {};

TEST_P(Chooser, folderIsShownWithOneTrailingSeparatorAndSaved)
{
    writeConfig("[Main]\nLastFolder=/srv/old/\n");
    // Starts true so the check fails if the chooser is never called.
    bool topmostWhileOpen = true;
    QWidget *owner = nullptr;
    TfrmMain *windowPointer = nullptr;
    TfrmMainSeams seams;
    seams.chooseFolder = [&](QWidget *ownerWidget) {
        owner = ownerWidget;
        // windowPointer is set right after construction and the chooser only runs on the Browse
        // click, so it is set by the time this runs.
        topmostWhileOpen = windowPointer->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        return GetParam().answer;
    };
    TfrmMain window(settings.store(), seams);
    windowPointer = &window;
    window.show();
    ASSERT_TRUE(topmost(window));
    // Created after show, so only the Browse click's writes are recorded.
    WriteRecorder recorder(window, settings.path);

    QTest::mouseClick(control<QPushButton>(window, "btnBrowse"), Qt::LeftButton);

    const QString expected =
        GetParam().shown.isEmpty() ? QStringLiteral("/srv/old/") : GetParam().shown;
    EXPECT_EQ(owner, &window);
    // While the chooser is open the window is not stay-on-top; afterwards the flag and the ticked
    // box are both back.
    EXPECT_FALSE(topmostWhileOpen);
    EXPECT_TRUE(topmost(window));
    EXPECT_TRUE(ticked(window, "chkKeepOnTop"));
    EXPECT_EQ(control<QLineEdit>(window, "edtOutputFolder")->text(), expected);
    // Dropping stay-on-top for the chooser writes KeepOnTop=0 first; an answer then writes the
    // shown folder once as the box changes.
    QStringList writes{QStringLiteral("KeepOnTop=0")};
    if (!GetParam().shown.isEmpty())
        writes.append(QStringLiteral("LastFolder=") + expected);
    // The save after the chooser, whether or not it answered, and the tick
    // that follows it are seen together, in file order.
    writes.append(QStringLiteral("LastFolder=") + expected);
    writes.append(QStringLiteral("KeepOnTop=1"));
    EXPECT_EQ(recorder.writes, writes);
}

// An answer gains one trailing '/', "/" stays "/", a leading "//" becomes a single '/', and an
// empty answer (cancel) keeps "/srv/old/".
INSTANTIATE_TEST_SUITE_P(
    Options, Chooser,
    ::testing::Values(ChooserAnswer{"folder", QStringLiteral("/home/user/out"),
                                    QStringLiteral("/home/user/out/")},
                      ChooserAnswer{"root", QStringLiteral("/"), QStringLiteral("/")},
                      ChooserAnswer{"network_style", QStringLiteral("//server/share"),
                                    QStringLiteral("/server/share/")},
                      ChooserAnswer{"cancel", QString(), QString()}),
    [](const ::testing::TestParamInfo<ChooserAnswer> &info) {
        return std::string(info.param.name);
    });

} // namespace
