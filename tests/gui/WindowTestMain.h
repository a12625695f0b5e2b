// Runs the window tests on the offscreen platform with the screens that Screens describes (the
// offscreen platform's configuration, JSON), so that no display is needed and placement is exact.
#pragma once

namespace zz {

int RunWindowTests(int argc, char** argv, const char* Screens);

} // namespace zz
