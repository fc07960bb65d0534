#pragma once

#include "controls/StringGrid.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

// A grid shown at a size where a few rows fit, with helpers to fill it and
// read it back.
class ShownGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(600, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Appends rows whose four cells say which row they were appended as.
    void appendRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            grid.setRowCount(grid.RowCount() + 1);
            const int r = grid.RowCount() - 1;
            for (int c = 0; c < grid.ColCount(); ++c)
                grid.setCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        }
    }

    // The texts of a column's rows below the header, top to bottom.
    QStringList column(int col) const
    {
        QStringList texts;
        for (int r = 1; r < grid.RowCount(); ++r)
            texts << grid.Cells(col, r);
        return texts;
    }

    StringGrid grid;
};
