#include "ui/AlertsForm.h"

#include "alerts/AlertsWindow.h"
#include "alerts/CheckForAlerts.h"
#include "alerts/QueueFile.h"
#include "alerts/WindowMessages.h"
#include "common/AppConst.h"
#include "settings/Paths.h"
#include "ui/AlertsList.h"
#include "ui/ClickZone.h"
#include "ui/Dispatcher.h"
#include "ui/Fonts.h"
#include "ui/OpenLink.h"
#include "ui/Scheduler.h"
#include "ui/Skins.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>

namespace zz {

namespace {

constexpr int ClientWidth = 533;
constexpr int ClientHeight = 378;

// One of the four skin pictures along the window's edges, stretched along its edge.
void AddSkin(QWidget* Window, int Number, const QRect& Place) {
    auto* Picture = new QLabel(Window);
    Picture->setPixmap(AlertsFormImage(Number));
    Picture->setScaledContents(true);
    Picture->setGeometry(Place);
}

} // namespace

// A tool window, so that it has no task-bar entry; no buttons in its caption bar.
TAlertsForm::TAlertsForm(const std::array<QIcon, 4>& Images, TAlertsFormActions Actions)
    : TQtMessageWindow(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                    Qt::WindowTitleHint),
      CheckTimer([] { CheckTimerTimer(); }, 1000),
      SchedulerTimer([] { SchedulerTimerTimer(); }, 1000), Images(Images),
      Actions(std::move(Actions)) {
    setWindowTitle(QStringLiteral("Today's Alerts"));
    setFixedSize(ClientWidth, ClientHeight);
    // From now on checks have a receiver for their completion message.
    SetAlertsWindow(this);
}

bool TAlertsForm::WindowEvent(QEvent* Event) {
    // The skins, the list and the zones are made when the window is first polished, just before
    // it is first shown: until then the rows wait in a plain list, and the pictures, fonts and
    // widget code they need stay out of memory.
    // Qt asks every new window to be polished once the event loop runs; a hidden one waits.
    if (Event->type() == QEvent::PolishRequest && isHidden())
        return true;
    if (Event->type() == QEvent::Polish && !AlertsList)
        CreateContents();
    return TQtMessageWindow::WindowEvent(Event);
}

void TAlertsForm::CreateContents() {
    AddSkin(this, 1, QRect(0, 0, ClientWidth, 55));
    AddSkin(this, 2, QRect(0, 340, ClientWidth, 38));
    AddSkin(this, 3, QRect(518, 55, 15, 285));
    AddSkin(this, 4, QRect(0, 55, 7, 285));

    AlertsList = new TMyListView(this);
    AlertsList->setGeometry(7, 55, 511, 285);
    AlertsList->setFont(ListFont());
    AlertsList->OnClick = [this] { AlertsListClick(); };
    AlertsList->SetBackgroundImage(AppPath + "Ruveziv/content.gif");
    for (const TRow& Row : WaitingRows)
        AddRow(Row.Caption, Row.ImageIndex, Row.DetailURL);
    WaitingRows = {};

    new TClickZone(this, QRect(17, 347, 58, 21), [this] { StopLabelClick(); });
    new TClickZone(this, QRect(80, 346, 70, 22), [this] { CheckLabelClick(); });
    new TClickZone(this, QRect(156, 347, 81, 21), [this] { SettingsLabelClick(); });
    new TClickZone(this, QRect(243, 347, 121, 20), [this] { CheckArchiveLabelClick(); });
    new TClickZone(this, QRect(475, 349, 40, 17), [this] { HideLabelClick(); });
}

TAlertsForm::~TAlertsForm() {
    // No worker may post to the window once its destruction has begun.
    SetAlertsWindow(nullptr);
    SaveQueue();
}

void TAlertsForm::AddRow(const std::string& Caption, int ImageIndex, const std::string& DetailURL) {
    if (!AlertsList) {
        WaitingRows.push_back({Caption, ImageIndex, DetailURL});
        return;
    }
    const bool Known = ImageIndex >= 0 && ImageIndex < static_cast<int>(Images.size());
    AlertsList->AddRow(Known ? Images[static_cast<std::size_t>(ImageIndex)] : QIcon(), Caption,
                       DetailURL);
}

void TAlertsForm::ShowForm() {
    if (!ShownBefore) {
        ShownBefore = true;
        // Centred on the primary screen, wherever that lies among the monitors.
        const QRect Screen = QGuiApplication::primaryScreen()->geometry();
        move(Screen.x() + (Screen.width() - frameGeometry().width()) / 2,
             Screen.y() + (Screen.height() - frameGeometry().height()) / 2);
    }
    show();
    raise();
    activateWindow();
}

// The Stop command: the window is not hidden first; the exit path destroys it.
void TAlertsForm::StopLabelClick() {
    SaveQueue();
    Actions.SetServiceStopped();
}

void TAlertsForm::CheckLabelClick() {
    CheckForAlerts(true);
}

void TAlertsForm::SettingsLabelClick() {
    Actions.ShowSettings();
}

void TAlertsForm::CheckArchiveLabelClick() {
    OpenLink(std::string(UpdatesListURL));
}

void TAlertsForm::HideLabelClick() {
    close();
}

void TAlertsForm::AlertsListClick() {
    const std::string URL = AlertsList->SelectedURL();
    if (URL.empty())
        return;
    hide();
    OpenLink(URL);
}

void TAlertsForm::WindowProc(const TWindowMessage& Message) {
    if (Message.Msg == WM_ALERTSCHECKED)
        HandleThreadCompletion(Message.WParam, Message.LParam);
    else if (Message.Msg == WM_POPUPCLOSED)
        HandleUpdates();
}

} // namespace zz
