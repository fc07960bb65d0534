// The options panel: loading the options, the interlock of the three merge
// options, stay-on-top and the output folder. Every change is saved at once.
#include "ufrmMain/TfrmMain.h"

#include "IniHelper/IniHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {
const QString mainSection = QStringLiteral("Main");

// Blank as the checks see it: nothing but characters up to U+0020.
bool isBlankText(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0x20; });
}
} // namespace

// A folder every user has and may write to; a Windows drive letter means
// nothing here.
QString TfrmMain::defaultOutputFolder()
{
    return QDir::homePath() + QLatin1Char('/');
}

// Sets the controls as a user would, so their handlers run and save; the
// encoding box is set without its handler and so is never written here.
void TfrmMain::LoadOptions()
{
    edtOutputFolder->setText(
        ReadIniString(mainSection, QStringLiteral("LastFolder"), defaultOutputFolder()));
    if (isBlankText(edtOutputFolder->text()))
        edtOutputFolder->setText(defaultOutputFolder());
    chkKeepOnTop->setChecked(ReadIniBool(mainSection, QStringLiteral("KeepOnTop"), true));
    chkAddFileName->setChecked(ReadIniBool(mainSection, QStringLiteral("AddFileName"), true));
    chkAddBlankLine->setChecked(ReadIniBool(mainSection, QStringLiteral("AddBlankLine"), true));
    chkDeleteRepeat->setChecked(ReadIniBool(mainSection, QStringLiteral("DeleteRepeat"), true));
    chkEncode->setCurrentIndex(ReadIniInteger(mainSection, QStringLiteral("Encoding"), 0));
}

void TfrmMain::chkKeepOnTopClick()
{
    applyStayOnTop(chkKeepOnTop->isChecked());
    WriteIniBool(mainSection, QStringLiteral("KeepOnTop"), chkKeepOnTop->isChecked());
}

// The name and blank-line options exclude duplicate removal and the other way
// round. Unticking runs the other boxes' handlers, which may untick this box
// in turn, so each handler saves its box's state only after they returned.
void TfrmMain::chkAddFileNameClick()
{
    chkDeleteRepeat->setChecked(false);
    WriteIniBool(mainSection, QStringLiteral("AddFileName"), chkAddFileName->isChecked());
}

void TfrmMain::chkAddBlankLineClick()
{
    chkDeleteRepeat->setChecked(false);
    WriteIniBool(mainSection, QStringLiteral("AddBlankLine"), chkAddBlankLine->isChecked());
}

void TfrmMain::chkDeleteRepeatClick()
{
    chkAddFileName->setChecked(false);
    chkAddBlankLine->setChecked(false);
    WriteIniBool(mainSection, QStringLiteral("DeleteRepeat"), chkDeleteRepeat->isChecked());
}

void TfrmMain::chkEncodeChange()
{
    WriteIniInteger(mainSection, QStringLiteral("Encoding"), chkEncode->currentIndex());
}

void TfrmMain::edtOutputFolderChange()
{
    WriteIniString(mainSection, QStringLiteral("LastFolder"), edtOutputFolder->text());
}

// The chooser must not hide behind a topmost main window, so stay-on-top is
// off while it is open.
void TfrmMain::btnBrowseClick()
{
    const bool wasOnTop = chkKeepOnTop->isChecked();
    if (wasOnTop)
        chkKeepOnTop->setChecked(false);

    QString folder = m_seams.chooseFolder(this);
    if (!isBlankText(folder)) {
        folder += QLatin1Char('/');
        // The root comes back as "/" and would end in a doubled separator.
        const qsizetype doubled = folder.indexOf(QStringLiteral("//"));
        if (doubled >= 0)
            folder.remove(doubled, 1);
        edtOutputFolder->setText(folder);
    }
    WriteIniString(mainSection, QStringLiteral("LastFolder"), edtOutputFolder->text());

    if (wasOnTop)
        chkKeepOnTop->setChecked(true);
}

// Changing the hint makes Qt re-create the native window hidden; it comes
// back where it was, still taking drops (the attribute survives).
void TfrmMain::applyStayOnTop(bool onTop)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = isVisible();
    const QRect place = geometry();
    const Qt::WindowStates state = windowState();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) {
        setGeometry(place);
        setWindowState(state);
        show();
    }
}
