/*
 * Runs every registered test on Qt's offscreen platform with the given screen layout, which is
 * written to a temporary file whose name goes into QT_QPA_PLATFORM before the application and
 * message loop are made.
 */
#include "WindowTestMain.h"

#include "shell/Application.h"
#include "ui/QtMessageLoop.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zz {

int RunWindowTests(int argc, char** argv, const char* Screens) {
    QTemporaryFile Configuration;
    Configuration.open();
    Configuration.write(Screens);
    // Flushed so that the platform can read the text by the file's name.
    Configuration.flush();
    const QByteArray Platform = "offscreen:configfile=" + Configuration.fileName().toLocal8Bit();
    ::setenv("QT_QPA_PLATFORM", Platform.constData(), 1);
    TApplication App(argc, argv);
    TQtMessageLoop Loop;
    SetMessageLoop(&Loop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace zz
