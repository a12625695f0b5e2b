#include "settings/SettingsForm.h"

#include "settings/AlertOptionKeys.h"
#include "settings/IniText.h"
#include "settings/Paths.h"
#include "settings/SettingsReaders.h"
#include "settings/SettingsRecords.h"
#include "settings/SettingsStore.h"

#include "resources/BuiltInPicture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>

#include <string>

namespace zz {

namespace {

struct TOptionCheck {
    const char* Name;
    const char* Caption;
    int Top;
    int Width;
};

// Top to bottom, in the order of AlertOptionKeys.
constexpr std::array<TOptionCheck, 10> OptionCheckLayout{{
    {"Windows95Check", "Windows 95", 16, 121},
    {"Windows98Check", "Windows 98", 32, 121},
    {"WindowsNTWorkstationCheck", "Windows NT Workstation", 48, 158},
    {"WindowsNTServerCheck", "Windows NT Server", 64, 166},
    {"WindowsMilleniumCheck", "Windows Millenium", 80, 121},
    {"Windows2000WorkstationCheck", "Windows 2000 Workstation", 96, 166},
    {"Windows2000ServerCheck", "Windows 2000 Server", 112, 150},
    {"WindowsXPCheck", "Windows XP", 128, 121},
    {"Windows2003ServerCheck", "Windows 2003 Server", 144, 166},
    {"WormAndVirusFixesCheck", "Worm and Virus Fixes", 160, 158},
}};

// WeekDay's items; item n − 1 is ScheduledDay n.
constexpr std::array<const char*, 7> DayNames{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                              "Friday", "Saturday", "Sunday"};

template <typename TControl, typename... TArguments>
TControl* Place(QWidget* Parent, const char* Name, const QRect& Geometry,
                TArguments&&... Arguments) {
    auto* Control = new TControl(std::forward<TArguments>(Arguments)..., Parent);
    Control->setObjectName(QLatin1String(Name));
    Control->setGeometry(Geometry);
    return Control;
}

QSpinBox* PlaceSpin(QWidget* Parent, const char* Name, const QRect& Geometry, int Maximum) {
    auto* Spin = Place<QSpinBox>(Parent, Name, Geometry);
    Spin->setRange(0, Maximum);
    return Spin;
}

QPushButton* PlaceButton(QWidget* Parent, const char* Name, const QRect& Geometry,
                         const char* Caption, const char* Picture) {
    auto* Button = Place<QPushButton>(Parent, Name, Geometry, QLatin1String(Caption));
    Button->setIcon(BuiltInIcon({QLatin1String(Picture)}));
    Button->setIconSize(QSize(16, 16));
    // Neither Enter nor Escape presses a button of this dialog.
    Button->setAutoDefault(false);
    Button->setDefault(false);
    return Button;
}

std::string Flag(const QCheckBox* Check) {
    return Check->isChecked() ? "1" : "0";
}

std::string Number(const QSpinBox* Spin) {
    return std::to_string(Spin->value());
}

} // namespace

TSettingsForm::TSettingsForm(const std::function<void()>& FormCreate,
                             std::function<void()> ApplySchedule,
                             std::function<void(std::string_view Message)> LogError)
    : QDialog(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ApplySchedule(std::move(ApplySchedule)), LogError(std::move(LogError)) {
    setWindowTitle(QStringLiteral("Settings for Velantis Zozuzizu"));
    setFixedSize(545, 358);
    setModal(false);
    // Centred once; where the user moves it, it stays from one showing to the next.
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());
    FormCreate();
}

bool TSettingsForm::event(QEvent* Event) {
    // The controls are made when the dialog is first polished, just before it is first shown:
    // most sessions never open it, and a dialog that only waits costs no memory.
    // Qt asks every new window to be polished once the event loop runs; a hidden one waits.
    if (Event->type() == QEvent::PolishRequest && isHidden())
        return true;
    if (Event->type() == QEvent::Polish && !OptionChecks.front())
        CreateControls();
    return QDialog::event(Event);
}

void TSettingsForm::CreateControls() {
    auto* SOGroupBox =
        Place<QGroupBox>(this, "SOGroupBox", {8, 8, 233, 185},
                         QStringLiteral(" Warn me about security updates or fixes for  "));
    auto* IntervalGroupBox = Place<QGroupBox>(this, "IntervalGroupBox", {248, 8, 289, 185},
                                              QStringLiteral(" Scheduler "));
    auto* SoundsGroupBox =
        Place<QGroupBox>(this, "SoundsGroupBox", {8, 200, 233, 121}, QStringLiteral(" Sounds "));
    auto* AlertsGroupBox =
        Place<QGroupBox>(this, "AlertsGroupBox", {248, 200, 289, 121}, QStringLiteral(" Alerts "));
    auto* OkButton = PlaceButton(this, "OkButton", {383, 328, 75, 25}, "Save", "button/save.png");
    auto* CancelButton =
        PlaceButton(this, "CancelButton", {462, 328, 75, 25}, "Cancel", "button/cancel.png");

    for (std::size_t Index = 0; Index < OptionChecks.size(); ++Index) {
        const TOptionCheck& Layout = OptionCheckLayout[Index];
        OptionChecks[Index] =
            Place<QCheckBox>(SOGroupBox, Layout.Name, {11, Layout.Top, Layout.Width, 21},
                             QLatin1String(Layout.Caption));
    }

    SoundsCheck = Place<QCheckBox>(SoundsGroupBox, "SoundsCheck", {8, 16, 129, 21},
                                   QStringLiteral("Use sounds for alerts"));
    Place<QLabel>(SoundsGroupBox, "SoundFileLabel", {14, 39, 47, 13}, QStringLiteral("Sound file"));
    SoundFile = Place<QLineEdit>(SoundsGroupBox, "SoundFile", {13, 56, 209, 21});
    QAction* Browse = SoundFile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                           QLineEdit::TrailingPosition);
    Browse->setObjectName(QStringLiteral("SoundFileBrowse"));
    connect(Browse, &QAction::triggered, this, [this] {
        const QString Chosen = QFileDialog::getOpenFileName(this);
        if (!Chosen.isEmpty())
            SoundFile->setText(Chosen);
    });

    AlertCheck =
        Place<QCheckBox>(AlertsGroupBox, "AlertCheck", {8, 16, 273, 21},
                         QStringLiteral("Automatically alert me when new updates are found"));
    Place<QLabel>(AlertsGroupBox, "Label1", {16, 40, 125, 13},
                  QStringLiteral("Seconds to display popup "));
    AlertDisplayTime = Place<QSpinBox>(AlertsGroupBox, "AlertDisplayTime", {143, 37, 42, 21});
    AlertDisplayTime->setRange(1, 10);

    IntervalAutomatically = Place<QRadioButton>(IntervalGroupBox, "IntervalAutomatically",
                                                {16, 16, 113, 17}, QStringLiteral("Automatically"));
    IntervalScheduled = Place<QRadioButton>(IntervalGroupBox, "IntervalScheduled",
                                            {16, 40, 113, 17}, QStringLiteral("Scheduled"));
    Place<QLabel>(IntervalGroupBox, "Label2", {149, 44, 16, 13}, QStringLiteral("HH"));
    Place<QLabel>(IntervalGroupBox, "Label3", {205, 44, 18, 13}, QStringLiteral("MM"));
    ScheduledPanel = Place<QWidget>(IntervalGroupBox, "ScheduledPanel", {48, 56, 233, 81});
    DailyCheck =
        Place<QRadioButton>(ScheduledPanel, "DailyCheck", {8, 8, 73, 17}, QStringLiteral("Daily"));
    WeeklyCheck = Place<QRadioButton>(ScheduledPanel, "WeeklyCheck", {8, 32, 73, 17},
                                      QStringLiteral("Weekly"));
    DayHour = PlaceSpin(ScheduledPanel, "DayHour", {99, 4, 46, 21}, 23);
    DayMinute = PlaceSpin(ScheduledPanel, "DayMinute", {155, 4, 46, 21}, 59);
    WeeklyHour = PlaceSpin(ScheduledPanel, "WeeklyHour", {99, 28, 46, 21}, 23);
    WeeklyMinute = PlaceSpin(ScheduledPanel, "WeeklyMinute", {155, 28, 46, 21}, 59);
    WeekDay = Place<QComboBox>(ScheduledPanel, "WeekDay", {99, 52, 102, 21});
    for (const char* Day : DayNames)
        WeekDay->addItem(QLatin1String(Day));
    WeekDay->setCurrentIndex(-1);
    // Groups of their own: the toolkit's automatic grouping by container would put the panel's
    // buttons together with the interval buttons, whose frame holds the panel.
    auto* IntervalGroup = new QButtonGroup(this);
    IntervalGroup->addButton(IntervalAutomatically);
    IntervalGroup->addButton(IntervalScheduled);
    ScheduledGroup = new QButtonGroup(this);
    ScheduledGroup->addButton(DailyCheck);
    ScheduledGroup->addButton(WeeklyCheck);
    IntervalAutomatically->setChecked(true);
    ScheduledPanel->setEnabled(false);

    // The reactions run whenever a button becomes checked, by the user or by the program.
    connect(IntervalAutomatically, &QRadioButton::toggled, this, [this](bool Checked) {
        if (Checked)
            IntervalAutomaticallyClick();
    });
    connect(IntervalScheduled, &QRadioButton::toggled, this, [this](bool Checked) {
        if (Checked)
            IntervalScheduledClick();
    });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    QList<QWidget*> TabOrder(OptionChecks.begin(), OptionChecks.end());
    TabOrder << SoundsCheck << SoundFile << AlertCheck << AlertDisplayTime << IntervalAutomatically
             << IntervalScheduled << DailyCheck << WeeklyCheck << WeeklyHour << DayHour << DayMinute
             << WeeklyMinute << WeekDay << OkButton << CancelButton;
    for (qsizetype Index = 1; Index < TabOrder.size(); ++Index)
        setTabOrder(TabOrder[Index - 1], TabOrder[Index]);
}

void TSettingsForm::ShowSettings() {
    show();
    raise();
    activateWindow();
}

void TSettingsForm::showEvent(QShowEvent* Event) {
    // A spontaneous show is the window system's (a restore): the dialog was open already.
    if (!Event->spontaneous())
        FormShow();
    QDialog::showEvent(Event);
}

void TSettingsForm::keyPressEvent(QKeyEvent* Event) {
    // The dialog's own handling would take Escape for Cancel.
    if (Event->key() == Qt::Key_Escape)
        QWidget::keyPressEvent(Event);
    else
        QDialog::keyPressEvent(Event);
}

void TSettingsForm::FormShow() {
    // The application's title ("Settings" while the dialog is open, "Alerts" after) shows only
    // on a task-bar button, which none of the notifier's tool windows has; it is not set. The
    // application's name must not change either: the desktop tells the notifier's windows,
    // tray icon and notifications apart by it.
    for (std::size_t Index = 0; Index < OptionChecks.size(); ++Index)
        OptionChecks[Index]->setChecked(HasOption(AlertOptions, AlertOptionKeys[Index].Option));
    if (Schedule.Automatic) {
        IntervalAutomatically->setChecked(true);
        ScheduledPanel->setEnabled(false);
    } else {
        IntervalScheduled->setChecked(true);
        ScheduledPanel->setEnabled(true);
        if (Schedule.Daily)
            DailyCheck->setChecked(true);
        if (Schedule.Weekly)
            WeeklyCheck->setChecked(true);
    }
    DayHour->setValue(Schedule.DailyHour);
    DayMinute->setValue(Schedule.DailyMinute);
    WeeklyHour->setValue(Schedule.WeeklyHour);
    WeeklyMinute->setValue(Schedule.WeeklyMinute);
    // A day past Sunday selects nothing, as 0 does.
    const int Day = Schedule.ScheduledDay;
    WeekDay->setCurrentIndex(Day <= static_cast<int>(DayNames.size()) ? Day - 1 : -1);
    SoundsCheck->setChecked(Sounds.PlaySound);
    SoundFile->setText(QString::fromStdString(Sounds.SoundFile));
    AlertCheck->setChecked(AlertMethod.AlertUser);
    AlertDisplayTime->setValue(AlertMethod.PopupTimeout);
}

void TSettingsForm::IntervalAutomaticallyClick() {
    ScheduledPanel->setEnabled(false);
    // An exclusive group keeps one button checked; both are cleared here.
    ScheduledGroup->setExclusive(false);
    DailyCheck->setChecked(false);
    WeeklyCheck->setChecked(false);
    ScheduledGroup->setExclusive(true);
}

void TSettingsForm::IntervalScheduledClick() {
    ScheduledPanel->setEnabled(IntervalScheduled->isChecked());
    DailyCheck->setChecked(true);
}

void TSettingsForm::OkButtonClick() {
    try {
        SaveSettings();
    } catch (const ESettingsWriteError& Error) {
        // The dialog stays open with the edits; the records keep their old values.
        LogError(Error.what());
        return;
    }
    LoadSettings();
    ApplySchedule();
    close();
}

void TSettingsForm::CancelButtonClick() {
    close();
}

void TSettingsForm::SaveSettings() {
    struct TEntry {
        std::string_view Section;
        std::string_view Key;
        std::string Value;
    };
    std::vector<TEntry> Entries;
    for (std::size_t Index = 0; Index < OptionChecks.size(); ++Index)
        Entries.push_back({SectionAlerts, AlertOptionKeys[Index].Key, Flag(OptionChecks[Index])});
    Entries.push_back({SectionSounds, "PlaySound", Flag(SoundsCheck)});
    Entries.push_back({SectionSounds, "SoundFile", SoundFile->text().toStdString()});
    Entries.push_back({SectionAlertMethod, "AlertUser", Flag(AlertCheck)});
    Entries.push_back({SectionAlertMethod, "PopupTimeout", Number(AlertDisplayTime)});
    if (IntervalAutomatically->isChecked())
        Entries.push_back({SectionInterval, "IntervalType", "0"});
    if (IntervalScheduled->isChecked())
        Entries.push_back({SectionInterval, "IntervalType", "1"});
    if (DailyCheck->isChecked())
        Entries.push_back({SectionInterval, "ScheduledInterval", "0"});
    if (WeeklyCheck->isChecked())
        Entries.push_back({SectionInterval, "ScheduledInterval", "1"});
    Entries.push_back({SectionInterval, "ScheduledDailyHour", Number(DayHour)});
    Entries.push_back({SectionInterval, "ScheduledDailyMinute", Number(DayMinute)});
    Entries.push_back({SectionInterval, "ScheduledWeeklyHour", Number(WeeklyHour)});
    Entries.push_back({SectionInterval, "ScheduledWeeklyMinute", Number(WeeklyMinute)});
    for (std::size_t Index = 0; Index < DayNames.size(); ++Index)
        if (WeekDay->currentText() == QLatin1String(DayNames[Index]))
            Entries.push_back({SectionInterval, "ScheduledDay", std::to_string(Index + 1)});
    // Every value is checked before the first write: a value the file cannot hold (a line break
    // pasted into the sound file's name) must not leave half of the keys written.
    for (const TEntry& Entry : Entries)
        if (!IsWritableIniEntry(Entry.Section, Entry.Key, Entry.Value))
            throw ESettingsWriteError(IniFileName);
    for (const TEntry& Entry : Entries)
        WriteSetting(Entry.Section, Entry.Key, Entry.Value);
}

} // namespace zz
