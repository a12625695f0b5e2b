// Test main for the windows: a TApplication on the offscreen platform with a 1280 × 800
// screen, so that no display is needed and placement is exact.
#include "shell/Application.h"
#include "ui/QtMessageLoop.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryFile Screens;
    Screens.open();
    Screens.write(R"({ "synchronousWindowSystemEvents": true, "windowFrameMargins": false,
  "screens": [ { "name": "OFF1", "x": 0, "y": 0, "width": 1280, "height": 800,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
    Screens.flush();
    const QByteArray Platform = "offscreen:configfile=" + Screens.fileName().toLocal8Bit();
    ::setenv("QT_QPA_PLATFORM", Platform.constData(), 1);
    zz::TApplication App(argc, argv);
    zz::TQtMessageLoop Loop;
    zz::SetMessageLoop(&Loop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
