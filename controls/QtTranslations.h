#pragma once

// Qt's own dialogs (the file and folder choosers, message boxes) in the
// window's language, Simplified Chinese: Qt's catalogue for it, where the
// package installs it, and the few texts that catalogue lacks (the kind of
// an entry in a chooser's list, "Folder" above all) filled in. Installs the
// translators on the application once; a second call does nothing. False
// when Qt's catalogue is not installed: its dialogs then speak English.
bool installQtTranslations();
