/*
 * Writes text unchanged to stdout or stderr, adding no newline.
 */
#include "inspect/Console.h"

#include <cstdio>

namespace zz {

void PrintOut(std::string_view Text) {
    std::fwrite(Text.data(), 1, Text.size(), stdout);
}

void PrintError(std::string_view Text) {
    std::fwrite(Text.data(), 1, Text.size(), stderr);
}

} // namespace zz
