#include "shell/MessageBoxes.h"

#include "shell/Application.h"

#include <QMessageBox>

#include <cstdio>

namespace zz {

void ShowMessageBox(const std::string& Caption, const std::string& Text, bool Error) {
    if (RunsWithoutDisplay()) {
        std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox Box(Error ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(Caption), QString::fromStdString(Text), QMessageBox::Ok);
    Box.setWindowFlag(Qt::WindowStaysOnTopHint);
    Box.exec();
}

} // namespace zz
