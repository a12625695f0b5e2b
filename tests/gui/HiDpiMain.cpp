// Test main for the windows on a screen of twice the pixel density: a TApplication on the
// offscreen platform at a scale factor of 2, with a 2560 × 1600 screen that is 1280 × 800 in the
// windows' pixels, as at the ordinary scale.
#include "shell/Application.h"
#include "ui/QtMessageLoop.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryFile Screens;
    Screens.open();
    Screens.write(R"({ "synchronousWindowSystemEvents": true, "windowFrameMargins": false,
  "screens": [ { "name": "OFF1", "x": 0, "y": 0, "width": 2560, "height": 1600,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
    Screens.flush();
    const QByteArray Platform = "offscreen:configfile=" + Screens.fileName().toLocal8Bit();
    ::setenv("QT_QPA_PLATFORM", Platform.constData(), 1);
    // The scale is read when the application starts.
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    zz::TApplication App(argc, argv);
    zz::TQtMessageLoop Loop;
    zz::SetMessageLoop(&Loop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
