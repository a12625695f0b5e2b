// The tool's two outputs. They go through C's streams: the C++ ones would spend more at start-up
// (the locale of cin, cout and cerr) than a short command spends on its work.
#pragma once

#include <string_view>

namespace zz {

void PrintOut(std::string_view Text);
void PrintError(std::string_view Text);

} // namespace zz
