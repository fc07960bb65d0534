// The options panel: loading the options, the interlock of the three merge
// options, stay-on-top and the output folder. Every change is saved at once.
#include "ufrmMain/TfrmMain.h"

#include "IniHelper/SettingsKeys.h"
#include "merge/run/MergeCommand.h"
#include "words/WindowWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

// Sets the controls as a user would, so their handlers run and save; the
// encoding box is set without its handler and so is never written here.
void TfrmMain::LoadOptions()
{
    edtOutputFolder->setText(m_settings.read(SettingsKeys::LastFolder));
    if (isBlankForCheck(edtOutputFolder->text()))
        edtOutputFolder->setText(SettingsKeys::LastFolder.defaultValue());
    chkKeepOnTop->setChecked(m_settings.read(SettingsKeys::KeepOnTop));
    chkAddFileName->setChecked(m_settings.read(SettingsKeys::AddFileName));
    chkAddBlankLine->setChecked(m_settings.read(SettingsKeys::AddBlankLine));
    chkDeleteRepeat->setChecked(m_settings.read(SettingsKeys::DeleteRepeat));
    chkEncode->setCurrentIndex(m_settings.read(SettingsKeys::Encoding));
    chkAutoDetect->setChecked(m_settings.read(SettingsKeys::AutoDetect));
}

void TfrmMain::chkKeepOnTopClick()
{
    applyStayOnTop(chkKeepOnTop->isChecked());
    noteOptionSaved(m_settings.write(SettingsKeys::KeepOnTop, chkKeepOnTop->isChecked()));
}

// The name and blank-line options exclude duplicate removal and the other way
// round. Unticking runs the other boxes' handlers, which may untick this box
// in turn, so each handler saves its box's state only after they returned.
void TfrmMain::chkAddFileNameClick()
{
    chkDeleteRepeat->setChecked(false);
    noteOptionSaved(m_settings.write(SettingsKeys::AddFileName, chkAddFileName->isChecked()));
}

void TfrmMain::chkAddBlankLineClick()
{
    chkDeleteRepeat->setChecked(false);
    noteOptionSaved(m_settings.write(SettingsKeys::AddBlankLine, chkAddBlankLine->isChecked()));
}

void TfrmMain::chkDeleteRepeatClick()
{
    chkAddFileName->setChecked(false);
    chkAddBlankLine->setChecked(false);
    noteOptionSaved(m_settings.write(SettingsKeys::DeleteRepeat, chkDeleteRepeat->isChecked()));
}

void TfrmMain::chkEncodeChange()
{
    noteOptionSaved(m_settings.write(SettingsKeys::Encoding, chkEncode->currentIndex()));
}

void TfrmMain::chkAutoDetectClick()
{
    noteOptionSaved(m_settings.write(SettingsKeys::AutoDetect, chkAutoDetect->isChecked()));
}

void TfrmMain::edtOutputFolderChange()
{
    noteOptionSaved(m_settings.write(SettingsKeys::LastFolder, edtOutputFolder->text()));
}

// The chooser must not hide behind a topmost main window, so stay-on-top is
// off while it is open.
void TfrmMain::btnBrowseClick()
{
    const bool wasOnTop = chkKeepOnTop->isChecked();
    if (wasOnTop)
        chkKeepOnTop->setChecked(false);

    QString folder = m_seams.chooseFolder(this);
    if (!isBlankForCheck(folder)) {
        folder += QLatin1Char('/');
        // The root comes back as "/" and would end in a doubled separator.
        const qsizetype doubled = folder.indexOf(QStringLiteral("//"));
        if (doubled >= 0)
            folder.remove(doubled, 1);
        edtOutputFolder->setText(folder);
    }
    noteOptionSaved(m_settings.write(SettingsKeys::LastFolder, edtOutputFolder->text()));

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

// Options are saved silently, as always; but a settings file that cannot be
// written is said once, at the first write that fails, with where it is.
void TfrmMain::noteOptionSaved(bool saved)
{
    if (saved || m_toldOptionsUnsaved)
        return;
    m_toldOptionsUnsaved = true;
    lblMsg->setText(optionsNotSavedText(QDir::toNativeSeparators(m_settings.path())));
}
