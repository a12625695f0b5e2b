// Test main for the windows: one 1280 × 800 screen.
#include "WindowTestMain.h"

int main(int argc, char** argv) {
    return zz::RunWindowTests(argc, argv, R"({ "synchronousWindowSystemEvents": true,
  "windowFrameMargins": false,
  "screens": [ { "name": "OFF1", "x": 0, "y": 0, "width": 1280, "height": 800,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
}
