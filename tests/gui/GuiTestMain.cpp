// Test main for the windows: a TApplication on the offscreen platform with a screen that is
// 1280 × 800 in the windows' pixels, so that no display is needed and placement is exact.
// ZZ_SCALE_FACTOR is the screen's scale: 1, or 2 for a screen of twice the pixels each way.
#include "shell/Application.h"
#include "ui/QtMessageLoop.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    constexpr int Scale = ZZ_SCALE_FACTOR;
    QTemporaryFile Screens;
    Screens.open();
    Screens.write(
        QStringLiteral(R"({ "synchronousWindowSystemEvents": true, "windowFrameMargins": false,
  "screens": [ { "name": "OFF1", "x": 0, "y": 0, "width": %1, "height": %2,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })")
            .arg(1280 * Scale)
            .arg(800 * Scale)
            .toUtf8());
    Screens.flush();
    const QByteArray Platform = "offscreen:configfile=" + Screens.fileName().toLocal8Bit();
    ::setenv("QT_QPA_PLATFORM", Platform.constData(), 1);
    // Read when the application starts.
    if (Scale != 1)
        ::setenv("QT_SCALE_FACTOR", QByteArray::number(Scale).constData(), 1);
    zz::TApplication App(argc, argv);
    zz::TQtMessageLoop Loop;
    zz::SetMessageLoop(&Loop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
