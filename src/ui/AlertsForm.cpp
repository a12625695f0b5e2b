#include "ui/AlertsForm.h"

#include "alerts/AlertsWindow.h"
#include "alerts/QueueFile.h"
#include "alerts/WindowMessages.h"
#include "platform/ThreadSanitizer.h"
#include "ui/Dispatcher.h"
#include "ui/Scheduler.h"

#include <QIcon>
#include <QListWidget>

namespace zz {

// A tool window, so that it has no task-bar entry.
TAlertsForm::TAlertsForm(const std::array<QIcon, 4>& Images,
                         std::function<void()> SetServiceStopped)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CheckTimer([] { CheckTimerTimer(); }, 1000),
      SchedulerTimer([] { SchedulerTimerTimer(); }, 1000), Images(Images),
      SetServiceStopped(std::move(SetServiceStopped)), AlertsList(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Today's Alerts"));
    setFixedSize(533, 378);
    AlertsList->setGeometry(7, 55, 511, 285);
    // From now on checks have a receiver for their completion message.
    SetAlertsWindow(this);
}

TAlertsForm::~TAlertsForm() {
    // No worker may post to the window once its destruction has begun.
    SetAlertsWindow(nullptr);
    SaveQueue();
}

void TAlertsForm::AddRow(const std::string& Caption, int ImageIndex, const std::string& DetailURL) {
    auto* Row = new QListWidgetItem(QString::fromStdString(Caption), AlertsList);
    if (ImageIndex >= 0 && ImageIndex < static_cast<int>(Images.size()))
        Row->setIcon(Images[static_cast<std::size_t>(ImageIndex)]);
    Row->setData(Qt::UserRole, QString::fromStdString(DetailURL));
}

void TAlertsForm::StopLabelClick() {
    SaveQueue();
    SetServiceStopped();
}

bool TAlertsForm::event(QEvent* Event) {
    // A completion message comes from a worker's thread (PostToAlertsWindow).
    HappensAfter(Event);
    if (Event->type() == WM_ALERTSCHECKED) {
        const auto* Message = static_cast<TMessageEvent*>(Event);
        HandleThreadCompletion(Message->WParam, Message->LParam);
        return true;
    }
    if (Event->type() == WM_POPUPCLOSED) {
        HandleUpdates();
        return true;
    }
    return QWidget::event(Event);
}

} // namespace zz
