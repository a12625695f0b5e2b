// The notifier's few message boxes: install and uninstall results and start-up errors.
#pragma once

#include <string>

namespace zz {

// A modal box with one OK button and an error or information icon. Without a display the
// caption and the text go to stderr instead.
void ShowMessageBox(const std::string& Caption, const std::string& Text, bool Error);

} // namespace zz
