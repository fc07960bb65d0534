#pragma once

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/RawNames.h"
#include "ufrmMain/TfrmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The window shown on a settings file of its own, with its list, status
// line and list menu found, and the seams recording what they were asked: a
// file opened, an error box. Sizes are shown in the C locale. A suite that
// answers more seams overrides seams(); one that must wire the window before
// it shows overrides beforeShow().
class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<TfrmMain>(settings.store(), seams());
        beforeShow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        sg = window->findChild<StringGrid *>(QStringLiteral("sg"));
        lblMsg = window->findChild<QLabel *>(QStringLiteral("lblMsg"));
        pm1 = window->findChild<QMenu *>(QStringLiteral("pm1"));
        ASSERT_NE(sg, nullptr);
        ASSERT_NE(lblMsg, nullptr);
        ASSERT_NE(pm1, nullptr);
    }

    void TearDown() override
    {
        if (pm1)
            pm1->close();
        window.reset();
        QLocale::setDefault(QLocale::system());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }

    virtual TfrmMainSeams seams()
    {
        TfrmMainSeams seams;
        seams.shellOpen = [this](const QString &target) { opened << target; };
        seams.chooseFolder = [](QWidget *) { return QString(); };
        seams.showErrorBox = [this](const QString &text) { errors << text; };
        return seams;
    }

    virtual void beforeShow() {}

    // A file of bytes "x" in the test's folder (folders on the way made).
    QString file(const QString &name, qint64 bytes = 0)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(QByteArray(bytes, 'x'));
        return path;
    }

    // The texts of a column's file rows, top to bottom.
    QStringList column(int col) const
    {
        QStringList texts;
        for (int r = 1; r < sg->RowCount(); ++r)
            texts << sg->Cells(col, r);
        return texts;
    }

    // Removes even names that are not UTF-8 when it goes.
    RawTemporaryDir dir;
    QStringList errors;
    QStringList opened;
    OwnSettings settings;
    std::unique_ptr<TfrmMain> window;
    StringGrid *sg = nullptr;
    QLabel *lblMsg = nullptr;
    QMenu *pm1 = nullptr;
};
