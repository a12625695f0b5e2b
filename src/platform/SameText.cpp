/*
 * Compares two strings for equality, folding only ASCII A to Z to lower case.
 */
#include "platform/SameText.h"

#include <algorithm>

namespace zz {

namespace {

char FoldCase(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

} // namespace

bool SameText(std::string_view A, std::string_view B) {
    // The four-iterator form returns false when the lengths differ.
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](char X, char Y) { return FoldCase(X) == FoldCase(Y); });
}

} // namespace zz
