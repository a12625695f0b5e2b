// Test main for the windows: a screen that is 1280 × 800 in the windows' pixels.
// ZZ_SCALE_FACTOR is the screen's scale: 1, or 2 for a screen of twice the pixels each way.
#include "WindowTestMain.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

int main(int argc, char** argv) {
    constexpr int Scale = ZZ_SCALE_FACTOR;
    // Read when the application starts.
    if (Scale != 1)
        ::setenv("QT_SCALE_FACTOR", QByteArray::number(Scale).constData(), 1);
    const QByteArray Screens =
        QStringLiteral(R"({ "synchronousWindowSystemEvents": true, "windowFrameMargins": false,
  "screens": [ { "name": "OFF1", "x": 0, "y": 0, "width": %1, "height": %2,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })")
            .arg(1280 * Scale)
            .arg(800 * Scale)
            .toUtf8();
    return zz::RunWindowTests(argc, argv, Screens.constData());
}
