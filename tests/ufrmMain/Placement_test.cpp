/*
 * Checks where the main window is placed on a screen. A table of free areas and wanted sizes
 * drives placeWithin directly, and each case is named by its own label. A second test shows a real
 * TfrmMain on the suite's screen and checks that its frame lies within the screen's free area. It
 * then starts this same test binary again as a child process on an 800 x 500 logical screen. The
 * child sees the environment variable set, checks its screen and returns without starting another
 * child.
 */
#include "ufrmMain/WindowPlacement.h"

#include "OwnSettings.h"
#include "support/QtPrinters.h"
#include "ufrmMain/TfrmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char *name;
    QRect available;
    QSize wanted;
    QRect frame;
};

// Lets gtest print a case by its label alone when a check fails, rather than dumping the raw bytes
// of the struct.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlaceWithinTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceWithinTest, staysInsideTheFreeAreaCentredAndNoLargerThanIt)
{
    // Each offset is half the spare room: (1920 - 700) / 2 = 610, and 1920 + (1600 - 700) / 2 =
    // 2370 on the second screen. A side that is too long is cut to the area's size, as 540 is cut
    // to 500. The odd pixel of a remainder goes before the frame, so 101 and 1 spare pixels give
    // 51 and 1.
    EXPECT_EQ(placeWithin(GetParam().available, GetParam().wanted), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceWithinTest,
    ::testing::Values(PlacementCase{"fitsAndIsCentred", QRect(0, 0, 1920, 1040), QSize(700, 540),
                                    QRect(610, 250, 700, 540)},
                      PlacementCase{"secondScreenWithAPanelAbove", QRect(1920, 30, 1600, 970),
                                    QSize(700, 540), QRect(2370, 245, 700, 540)},
                      PlacementCase{"tooLowAtScaleTwo", QRect(0, 0, 800, 500), QSize(690, 540),
                                    QRect(55, 0, 690, 500)},
                      PlacementCase{"tooLowAndTooNarrow", QRect(0, 28, 640, 452), QSize(700, 540),
                                    QRect(0, 28, 640, 452)},
                      PlacementCase{"exactlyTheArea", QRect(10, 20, 700, 540), QSize(700, 540),
                                    QRect(10, 20, 700, 540)},
                      PlacementCase{"oddRemainder", QRect(0, 0, 801, 501), QSize(700, 500),
                                    QRect(51, 1, 700, 500)}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) {
        // The labels contain only letters, which gtest needs for test names.
        return std::string(info.param.name);
    });

// Set in the child that the test below starts: the screen it must find.
constexpr char ChildScreen[] = "TXTMERGE_PLACEMENT_SCREEN";

// Runs here on whatever screen the suite has, and once more in a child on a
// 1600 x 1000 screen at scale 2, too low for the window's designed size.
TEST(Placement, theWindowLiesWithinTheScreensFreeArea)
{
    OwnSettings settings;
    TfrmMain window(settings.store());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The available geometry leaves out panels, so the frame must fit inside what is left, not
    // inside the whole screen.
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << available.width() << "x" << available.height() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height() << "+" << window.frameGeometry().x() << "+"
        << window.frameGeometry().y();
    // Only the child has this variable set. It checks that the offscreen config was read: 1600 x
    // 1000 at scale 2 gives 800 x 500.
    if (qEnvironmentVariableIsSet(ChildScreen)) {
        EXPECT_EQ(QString::number(available.width()) + u'x' + QString::number(available.height()),
                  qEnvironmentVariable(ChildScreen));
        // Returning here keeps the child from starting a child of its own.
        return;
    }

    QTemporaryDir configFolder;
    ASSERT_TRUE(configFolder.isValid());
    const QString config = configFolder.filePath(QStringLiteral("screen.json"));
    QFile screen(config);
    ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
    screen.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1600,
                     "height": 1000, "logicalDpi": 96, "logicalBase": 96, "dpr": 1}]})");
    screen.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    // Relative to the child's folder: the platform's name is read as Latin-1,
    // and a temporary folder may have any name.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=screen.json"));
    environment.insert(QLatin1String(ChildScreen), QStringLiteral("800x500"));
    child.setProcessEnvironment(environment);
    // Makes the relative configfile name in QT_QPA_PLATFORM resolve to the file written above.
    child.setWorkingDirectory(configFolder.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Placement.theWindowLiesWithinTheScreensFreeArea")});
    // Waits up to 60 seconds for the child to finish.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // An exit code of 0 alone would also pass if the filter matched no test, so the output must
    // show that one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace
