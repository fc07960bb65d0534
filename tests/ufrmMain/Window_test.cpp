#include "ufrmMain/TfrmMain.h"

#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(Window, hasEveryControlByName)
{
    TfrmMain window;
    for (const char *name : {"grp1",
                             "lbl4",
                             "chkKeepOnTop",
                             "sg",
                             "grp2",
                             "chkAddFileName",
                             "chkAddBlankLine",
                             "grp3",
                             "lbl1",
                             "lbl5",
                             "edtOutputFolder",
                             "edtOutputName",
                             "btnBrowse",
                             "cbbFileType",
                             "lblMsg",
                             "btnMerge",
                             "chkDeleteRepeat",
                             "lbl2",
                             "chkEncode",
                             "pm1"})
        EXPECT_NE(window.findChild<QObject *>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblMsg"))->text(),
              QStringLiteral("提示:"));
}
