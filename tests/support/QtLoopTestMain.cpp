// Test main for code that posts window messages or hands work to the main thread: the tests
// run on the thread of a QCoreApplication, whose event loop carries both.
#include "ui/QtMessageLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    zz::TQtMessageLoop Loop;
    zz::SetMessageLoop(&Loop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
