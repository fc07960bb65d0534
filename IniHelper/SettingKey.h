#pragma once

#include <QStringView>

// One key of the settings file: where it lies, what it is called, and the
// value a read gives while the key is absent. Declared once, in
// SettingsKeys.h, and used by whatever reads or writes the key.
template<class T> struct SettingKey {
    QStringView section;
    QStringView name;
    // A function, as a default may depend on the account (a home folder).
    T (*defaultValue)();
};
