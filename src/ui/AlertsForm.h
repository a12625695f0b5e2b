// The "Today's Alerts" window: the list of today's announced alerts under a skinned frame with
// five click zones, the receiver of the WM_ALERTSCHECKED and WM_POPUPCLOSED messages and the
// owner of the pacing and scheduler timers. Created hidden at start-up, destroyed only at exit;
// its contents exist once it has been polished (shown, or ensurePolished()).
#pragma once

#include "ui/QtMessageLoop.h"
#include "ui/WindowTimer.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QIcon;

namespace zz {

class TMyListView;

// What the window's zones need of the rest of the program.
struct TAlertsFormActions {
    std::function<void()> SetServiceStopped; // reports the service stopped
    std::function<void()> ShowSettings;      // shows the settings dialog
};

class TAlertsForm : public TQtMessageWindow<QWidget> {
public:
    // Images: the severity images, image n − 1 for level n.
    TAlertsForm(const std::array<QIcon, 4>& Images, TAlertsFormActions Actions);
    // Saves today's queue.
    ~TAlertsForm() override;

    // Appends a row: caption, image index 0 to 3, the address a click opens.
    void AddRow(const std::string& Caption, int ImageIndex, const std::string& DetailURL);

    // Makes the window visible and brings it to the front; the first time centred on the
    // screen, afterwards where the user left it.
    void ShowForm();

    // The zones' actions.
    void StopLabelClick();
    void CheckLabelClick();
    void SettingsLabelClick();
    void CheckArchiveLabelClick();
    void HideLabelClick();
    void AlertsListClick();

    TWindowTimer CheckTimer;
    TWindowTimer SchedulerTimer;

    // WM_ALERTSCHECKED from a worker's thread, WM_POPUPCLOSED from a popup.
    void WindowProc(const TWindowMessage& Message) override;

protected:
    bool WindowEvent(QEvent* Event) override;

private:
    struct TRow {
        std::string Caption;
        int ImageIndex;
        std::string DetailURL;
    };

    void CreateContents();

    const std::array<QIcon, 4>& Images;
    TAlertsFormActions Actions;
    TMyListView* AlertsList = nullptr;
    // Rows added before the list was made.
    std::vector<TRow> WaitingRows;
    bool ShownBefore = false;
};

} // namespace zz
