#include "settings/SettingsForm.h"

namespace zz {

TSettingsForm::TSettingsForm(const std::function<void()>& FormCreate)
    : QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Settings for Velantis Zozuzizu"));
    setFixedSize(545, 358);
    setModal(false);
    FormCreate();
}

} // namespace zz
