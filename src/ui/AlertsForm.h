// The "Today's Alerts" window: the list of today's announced alerts, the receiver of the
// WM_ALERTSCHECKED and WM_POPUPCLOSED messages and the owner of the pacing and scheduler
// timers. Created hidden at start-up, destroyed only at exit.
#pragma once

#include "ui/WindowTimer.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QIcon;
class QListWidget;

namespace zz {

class TAlertsForm : public QWidget {
public:
    // Images: the severity images, image n − 1 for level n. SetServiceStopped reports the
    // service stopped (the Stop command).
    TAlertsForm(const std::array<QIcon, 4>& Images, std::function<void()> SetServiceStopped);
    // Saves today's queue.
    ~TAlertsForm() override;

    // Appends a row: caption, image index 0 to 3, the address a click opens.
    void AddRow(const std::string& Caption, int ImageIndex, const std::string& DetailURL);

    // The Stop command: saves today's queue and reports the service stopped.
    void StopLabelClick();

    TWindowTimer CheckTimer;
    TWindowTimer SchedulerTimer;

protected:
    bool event(QEvent* Event) override;

private:
    const std::array<QIcon, 4>& Images;
    std::function<void()> SetServiceStopped;
    QListWidget* AlertsList;
};

} // namespace zz
