// The settings dialog. Created hidden at start-up; its creation runs the start-up chain, and
// closing it only hides it.
#pragma once

#include <QDialog>

#include <functional>

namespace zz {

class TSettingsForm : public QDialog {
public:
    // FormCreate runs once, at the end of construction.
    explicit TSettingsForm(const std::function<void()>& FormCreate);
};

} // namespace zz
