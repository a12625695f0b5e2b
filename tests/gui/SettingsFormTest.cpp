// The settings dialog on the offscreen platform, against a settings file of its own.
#include "settings/SettingsForm.h"
#include "settings/Paths.h"
#include "settings/SettingsReaders.h"
#include "settings/SettingsRecords.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "PictureSearch.h"
#include "RunUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zz;

namespace {

// The group box is checked first because a group box is not a button; check boxes, radio buttons
// and push buttons all answer as QAbstractButton. Spin boxes, combo boxes and plain panels get an
// empty caption, which is what the control table expects for them.
QString CaptionOf(const QWidget* Control) {
    if (const auto* Box = qobject_cast<const QGroupBox*>(Control))
        return Box->title();
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control))
        return Button->text();
    if (const auto* Label = qobject_cast<const QLabel*>(Control))
        return Label->text();
    if (const auto* Edit = qobject_cast<const QLineEdit*>(Control))
        return Edit->text();
    return {};
}

// The four schedule times: a day in the file is read only behind them.
constexpr const char* Times = "ScheduledDailyHour=0\nScheduledDailyMinute=0\n"
                              "ScheduledWeeklyHour=0\nScheduledWeeklyMinute=0\n";

// The fields are in the order NewForm copies them from Schedule and the case tables list them: the
// three mode flags, then hours and minutes, then the day.
struct TSchedule {
    bool Daily, Weekly, Automatic;
    int DailyHour, DailyMinute, WeeklyHour, WeeklyMinute, ScheduledDay;
};

class SettingsFormTest : public testing::Test {
protected:
    // InitPathsAt points the settings at the temporary folder before the first dialog is built, so
    // IniFileName and every read and write lie inside it.
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        InitPathsAt(Folder.path().toStdString());
        NewForm();
    }
    void TearDown() override {
        // The dialog goes first, and the file gets owner read and write back in case a test made
        // it read-only.
        Form.reset();
        ::chmod(IniFileName.c_str(), 0600);
        // The records are globals that outlive the fixture, so they are reset here; otherwise the
        // next test would start from this one's values.
        AlertOptions = 0;
        AlertMethod = {};
        Sounds = {};
        Schedule = {};
    }

    // A dialog of its own for each case of a table.
    void NewForm() {
        // The counters are cleared before the dialog is built because the first callback already
        // runs during construction: Creates is 1 right after SetUp.
        Creates = 0;
        Applied.clear();
        Logged.clear();
        // The second callback snapshots the Schedule record each time the scheduler is re-armed,
        // so tests see the reloaded values rather than the controls. The third callback keeps each
        // log message.
        Form = std::make_unique<TSettingsForm>(
            [this] { ++Creates; },
            [this] {
                Applied.push_back({Schedule.Daily, Schedule.Weekly, Schedule.Automatic,
                                   Schedule.DailyHour, Schedule.DailyMinute, Schedule.WeeklyHour,
                                   Schedule.WeeklyMinute, Schedule.ScheduledDay});
            },
            [this](std::string_view Message) { Logged.emplace_back(Message); });
    }

    // Writes the settings file and loads the records from it, as at start-up.
    void StartWith(const std::string& Text) {
        // The file is truncated first, so a shorter text leaves nothing of an earlier one;
        // LoadSettings then fills the records from it.
        QFile File(QString::fromStdString(IniFileName));
        // An ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Text.data(), static_cast<qint64>(Text.size()));
        File.close();
        LoadSettings();
    }
    std::string FileText() const {
        QFile File(QString::fromStdString(IniFileName));
        // A missing or unreadable file reads as empty, the same as an empty one.
        return File.open(QIODevice::ReadOnly) ? File.readAll().toStdString() : std::string();
    }
    // The file's section headers and key lines, in file order.
    std::vector<std::string> FileLines() const {
        // Lines are trimmed and blank ones dropped, so comparisons ignore indentation and the
        // spacing between sections.
        std::vector<std::string> Lines;
        for (const QString& Line : QString::fromStdString(FileText()).split('\n'))
            if (!Line.trimmed().isEmpty())
                Lines.push_back(Line.trimmed().toStdString());
        return Lines;
    }

    // The dialog makes its controls when first polished, as before its first showing.
    template <typename TControl = QWidget> TControl* Control(const char* Name) const {
        // ensurePolished builds the controls on first use. A missing name is reported, but null is
        // still returned, so callers that dereference the result need their own ASSERT.
        Form->ensurePolished();
        auto* Found = Form->findChild<TControl*>(QLatin1String(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    bool Checked(const char* Name) const { return Control<QAbstractButton>(Name)->isChecked(); }
    // click() toggles the button and emits its signals as a user's click does, so the dialog's
    // reactions run.
    void Click(const char* Name) const { Control<QAbstractButton>(Name)->click(); }

    // Each test gets its own folder and so its own settings file.
    QTemporaryDir Folder;
    std::unique_ptr<TSettingsForm> Form;
    int Creates = 0;
    // There is one entry per re-arm of the scheduler: the tests expect none after Cancel or a
    // failed save, and exactly one after a save.
    std::vector<TSchedule> Applied;
    // Holds the messages the dialog logs, one entry each.
    std::vector<std::string> Logged;
};

} // namespace

TEST_F(SettingsFormTest, TheWindowIsAFixedHiddenToolWindowOnTopWithoutTitleBarButtons) {
    EXPECT_EQ(Creates, 1);
    EXPECT_TRUE(Form->isHidden());
    EXPECT_EQ(Form->windowTitle(), "Settings for Velantis Zozuzizu");
    EXPECT_EQ(Form->size(), QSize(545, 358));
    // A minimum equal to the maximum means the dialog cannot be resized.
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    // The flags must match exactly: a title bar and no system buttons, since CustomizeWindowHint
    // without any button hint shows none.
    EXPECT_EQ(Form->windowFlags(),
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EXPECT_FALSE(Form->isModal());
    // A dialog that waits hidden has made no controls, also once the event loop has run.
    QCoreApplication::processEvents();
    // findChild returns null because the dialog has no child widgets until it is polished.
    EXPECT_EQ(Form->findChild<QWidget*>(), nullptr);
    Form->ShowSettings();
    // The dialog is centred on the screen: ((1280 - 545) / 2, (800 - 358) / 2) = (367, 221).
    EXPECT_EQ(Form->geometry(), QRect((1280 - 545) / 2, (800 - 358) / 2, 545, 358));
}

TEST_F(SettingsFormTest, EveryControlHasItsPlaceKindAndCaption) {
    const struct {
        const char* Name;
        const char* Parent;
        const char* Kind;
        const char* Caption;
        QRect Geometry;
    } Controls[] = {
        {"SOGroupBox",
         "",
         "QGroupBox",
         " Warn me about security updates or fixes for  ",
         {8, 8, 233, 185}},
        {"IntervalGroupBox", "", "QGroupBox", " Scheduler ", {248, 8, 289, 185}},
        {"SoundsGroupBox", "", "QGroupBox", " Sounds ", {8, 200, 233, 121}},
        {"AlertsGroupBox", "", "QGroupBox", " Alerts ", {248, 200, 289, 121}},
        {"OkButton", "", "QPushButton", "Save", {383, 328, 75, 25}},
        {"CancelButton", "", "QPushButton", "Cancel", {462, 328, 75, 25}},
        {"Windows95Check", "SOGroupBox", "QCheckBox", "Windows 95", {11, 16, 121, 21}},
        {"Windows98Check", "SOGroupBox", "QCheckBox", "Windows 98", {11, 32, 121, 21}},
        {"WindowsNTWorkstationCheck",
         "SOGroupBox",
         "QCheckBox",
         "Windows NT Workstation",
         {11, 48, 158, 21}},
        {"WindowsNTServerCheck", "SOGroupBox", "QCheckBox", "Windows NT Server", {11, 64, 166, 21}},
        {"WindowsMilleniumCheck",
         "SOGroupBox",
         "QCheckBox",
         "Windows Millenium",
         {11, 80, 121, 21}},
        {"Windows2000WorkstationCheck",
         "SOGroupBox",
         "QCheckBox",
         "Windows 2000 Workstation",
         {11, 96, 166, 21}},
        {"Windows2000ServerCheck",
         "SOGroupBox",
         "QCheckBox",
         "Windows 2000 Server",
         {11, 112, 150, 21}},
        {"WindowsXPCheck", "SOGroupBox", "QCheckBox", "Windows XP", {11, 128, 121, 21}},
        {"Windows2003ServerCheck",
         "SOGroupBox",
         "QCheckBox",
         "Windows 2003 Server",
         {11, 144, 166, 21}},
        {"WormAndVirusFixesCheck",
         "SOGroupBox",
         "QCheckBox",
         "Worm and Virus Fixes",
         {11, 160, 158, 21}},
        {"SoundsCheck", "SoundsGroupBox", "QCheckBox", "Use sounds for alerts", {8, 16, 129, 21}},
        {"SoundFileLabel", "SoundsGroupBox", "QLabel", "Sound file", {14, 39, 47, 13}},
        {"SoundFile", "SoundsGroupBox", "QLineEdit", "", {13, 56, 209, 21}},
        {"AlertCheck",
         "AlertsGroupBox",
         "QCheckBox",
         "Automatically alert me when new updates are found",
         {8, 16, 273, 21}},
        {"Label1", "AlertsGroupBox", "QLabel", "Seconds to display popup ", {16, 40, 125, 13}},
        {"AlertDisplayTime", "AlertsGroupBox", "QSpinBox", "", {143, 37, 42, 21}},
        {"IntervalAutomatically",
         "IntervalGroupBox",
         "QRadioButton",
         "Automatically",
         {16, 16, 113, 17}},
        {"IntervalScheduled", "IntervalGroupBox", "QRadioButton", "Scheduled", {16, 40, 113, 17}},
        {"Label2", "IntervalGroupBox", "QLabel", "HH", {149, 44, 16, 13}},
        {"Label3", "IntervalGroupBox", "QLabel", "MM", {205, 44, 18, 13}},
        {"ScheduledPanel", "IntervalGroupBox", "QWidget", "", {48, 56, 233, 81}},
        {"DailyCheck", "ScheduledPanel", "QRadioButton", "Daily", {8, 8, 73, 17}},
        {"WeeklyCheck", "ScheduledPanel", "QRadioButton", "Weekly", {8, 32, 73, 17}},
        {"DayHour", "ScheduledPanel", "QSpinBox", "", {99, 4, 46, 21}},
        {"DayMinute", "ScheduledPanel", "QSpinBox", "", {155, 4, 46, 21}},
        {"WeeklyHour", "ScheduledPanel", "QSpinBox", "", {99, 28, 46, 21}},
        {"WeeklyMinute", "ScheduledPanel", "QSpinBox", "", {155, 28, 46, 21}},
        {"WeekDay", "ScheduledPanel", "QComboBox", "", {99, 52, 102, 21}},
    };
    // Every geometry is relative to the named parent. A control placed straight on the dialog
    // expects the dialog's object name, which is empty.
    for (const auto& Expected : Controls) {
        // Control polishes the dialog, so these lookups work before it was ever shown.
        const QWidget* Widget = Control(Expected.Name);
        ASSERT_NE(Widget, nullptr);
        EXPECT_EQ(Widget->parentWidget()->objectName(), Expected.Parent) << Expected.Name;
        EXPECT_STREQ(Widget->metaObject()->className(), Expected.Kind) << Expected.Name;
        EXPECT_EQ(CaptionOf(Widget), Expected.Caption) << Expected.Name;
        EXPECT_EQ(Widget->geometry(), Expected.Geometry) << Expected.Name;
    }
}

TEST_F(SettingsFormTest, SpinFieldsDayListAndIntervalStartAsGiven) {
    const struct {
        const char* Name;
        int Minimum, Maximum, Value;
    } Spins[] = {{"AlertDisplayTime", 1, 10, 1},
                 {"DayHour", 0, 23, 0},
                 {"DayMinute", 0, 59, 0},
                 {"WeeklyHour", 0, 23, 0},
                 {"WeeklyMinute", 0, 59, 0}};
    // These are the spin values before any settings are shown.
    for (const auto& Expected : Spins) {
        const auto* Spin = Control<QSpinBox>(Expected.Name);
        EXPECT_EQ(Spin->minimum(), Expected.Minimum) << Expected.Name;
        EXPECT_EQ(Spin->maximum(), Expected.Maximum) << Expected.Name;
        EXPECT_EQ(Spin->value(), Expected.Value) << Expected.Name;
    }
    const auto* WeekDay = Control<QComboBox>("WeekDay");
    EXPECT_FALSE(WeekDay->isEditable());
    // Index -1 means no day is selected until settings are shown.
    EXPECT_EQ(WeekDay->currentIndex(), -1);
    QStringList Items;
    for (int Index = 0; Index < WeekDay->count(); ++Index)
        Items << WeekDay->itemText(Index);
    EXPECT_EQ(Items, QStringList({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                  "Saturday", "Sunday"}));
    // Automatically is the starting mode, and with it the scheduled panel is disabled.
    EXPECT_TRUE(Checked("IntervalAutomatically"));
    EXPECT_FALSE(Control("ScheduledPanel")->isEnabled());
    // Neither button is auto-default, so Return in the dialog presses neither.
    EXPECT_FALSE(Control<QPushButton>("OkButton")->autoDefault());
    EXPECT_FALSE(Control<QPushButton>("CancelButton")->autoDefault());
}

TEST_F(SettingsFormTest, TabOrderRunsAsListed) {
    const std::vector<std::string> Expected = {
        "Windows95Check",
        "Windows98Check",
        "WindowsNTWorkstationCheck",
        "WindowsNTServerCheck",
        "WindowsMilleniumCheck",
        "Windows2000WorkstationCheck",
        "Windows2000ServerCheck",
        "WindowsXPCheck",
        "Windows2003ServerCheck",
        "WormAndVirusFixesCheck",
        "SoundsCheck",
        "SoundFile",
        "AlertCheck",
        "AlertDisplayTime",
        "IntervalAutomatically",
        "IntervalScheduled",
        "DailyCheck",
        "WeeklyCheck",
        "WeeklyHour",
        "DayHour",
        "DayMinute",
        "WeeklyMinute",
        "WeekDay",
        "OkButton",
        "CancelButton",
    };
    // The focus chain also holds the inner editors of spin fields and unnamed helpers.
    std::vector<std::string> Chain;
    // The walk starts at the first check box and follows nextInFocusChain. Names outside the
    // expected list, such as the inner editors of spin boxes, are skipped, and a name that repeats
    // right after itself is kept once.
    QWidget* Widget = Control("Windows95Check");
    do {
        const std::string Name = Widget->objectName().toStdString();
        if (std::find(Expected.begin(), Expected.end(), Name) != Expected.end() &&
            (Chain.empty() || Chain.back() != Name))
            Chain.push_back(Name);
        Widget = Widget->nextInFocusChain();
    } while (Widget != Control("Windows95Check") && Chain.size() < Expected.size());
    EXPECT_EQ(Chain, Expected);
}

TEST_F(SettingsFormTest, ShowingFillsTheControlsFromTheRecords) {
    // IntervalType=1 selects Scheduled and ScheduledInterval=1 selects Weekly. ScheduledDay counts
    // from 1 for Monday, so 5 shows as Friday. aoWinXP=0 leaves its box clear, like the keys that
    // are never named.
    StartWith("[Alerts]\naoWin98=1\naoWinME=1\naoWormsFixes=1\naoWinXP=0\n"
              "[Sounds]\nPlaySound=1\nSoundFile=/usr/share/sounds/ding.wav\n"
              "[AlertMethod]\nAlertUser=1\nPopupTimeout=7\n"
              "[Interval]\nIntervalType=1\nScheduledInterval=1\nScheduledDailyHour=8\n"
              "ScheduledDailyMinute=30\nScheduledWeeklyHour=17\nScheduledWeeklyMinute=45\n"
              "ScheduledDay=5\n");
    Form->ShowSettings();
    EXPECT_TRUE(Form->isVisible());
    // The desktop tells the program's windows apart by its name: showing changes nothing there.
    EXPECT_EQ(QCoreApplication::applicationName(), "test_gui");
    const struct {
        const char* Name;
        bool Checked;
    } Boxes[] = {
        {"Windows95Check", false},
        {"Windows98Check", true},
        {"WindowsNTWorkstationCheck", false},
        {"WindowsNTServerCheck", false},
        {"WindowsMilleniumCheck", true},
        {"Windows2000WorkstationCheck", false},
        {"Windows2000ServerCheck", false},
        {"WindowsXPCheck", false},
        {"Windows2003ServerCheck", false},
        {"WormAndVirusFixesCheck", true},
        {"SoundsCheck", true},
        {"AlertCheck", true},
        {"IntervalAutomatically", false},
        {"IntervalScheduled", true},
        {"DailyCheck", false},
        {"WeeklyCheck", true},
    };
    for (const auto& Box : Boxes)
        EXPECT_EQ(Checked(Box.Name), Box.Checked) << Box.Name;
    // With Scheduled checked, the panel is enabled.
    EXPECT_TRUE(Control("ScheduledPanel")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("SoundFile")->text(), "/usr/share/sounds/ding.wav");
    EXPECT_EQ(Control<QSpinBox>("AlertDisplayTime")->value(), 7);
    EXPECT_EQ(Control<QSpinBox>("DayHour")->value(), 8);
    EXPECT_EQ(Control<QSpinBox>("DayMinute")->value(), 30);
    EXPECT_EQ(Control<QSpinBox>("WeeklyHour")->value(), 17);
    EXPECT_EQ(Control<QSpinBox>("WeeklyMinute")->value(), 45);
    EXPECT_EQ(Control<QComboBox>("WeekDay")->currentText(), "Friday");
}

TEST_F(SettingsFormTest, ShowingSelectsTheIntervalAndDayOfTheRecords) {
    const struct {
        const char* Interval;
        bool Automatic, Scheduled, Daily, Weekly;
        const char* Day;
    } Cases[] = {
        {"IntervalType=0\nScheduledInterval=1\nScheduledDay=1\n", true, false, false, false,
         "Monday"},
        {"IntervalType=1\nScheduledInterval=0\nScheduledDay=7\n", false, true, true, false,
         "Sunday"},
        {"IntervalType=1\nScheduledInterval=1\nScheduledDay=0\n", false, true, false, true, ""},
        // No mode named: "Scheduled" is checked and its reaction picks "Daily".
        {"IntervalType=1\nScheduledDay=9\n", false, true, true, false, ""},
        {"", false, true, true, false, ""},
    };
    // Each case gets a fresh dialog, so what one case showed cannot carry into the next.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Interval);
        NewForm();
        // Times comes before the case's keys, so the day in each case is read.
        StartWith(std::string("[Interval]\n") + Times + Case.Interval);
        Form->ShowSettings();
        EXPECT_EQ(Checked("IntervalAutomatically"), Case.Automatic);
        EXPECT_EQ(Checked("IntervalScheduled"), Case.Scheduled);
        EXPECT_EQ(Checked("DailyCheck"), Case.Daily);
        EXPECT_EQ(Checked("WeeklyCheck"), Case.Weekly);
        EXPECT_EQ(Control("ScheduledPanel")->isEnabled(), Case.Scheduled);
        // An empty current text means no day is selected: days 0 and 9 fall outside 1 to 7 and
        // select none.
        EXPECT_EQ(Control<QComboBox>("WeekDay")->currentText(), Case.Day);
    }
}

TEST_F(SettingsFormTest, TheIntervalButtonsSwitchThePanelAndStartScheduledFromDaily) {
    // With IntervalType=0 the dialog opens on Automatically, with neither Daily nor Weekly
    // checked.
    StartWith("[Interval]\nIntervalType=0\n");
    Form->ShowSettings();
    // Switching to Scheduled enables the panel and checks Daily when neither mode was checked.
    Click("IntervalScheduled");
    EXPECT_TRUE(Control("ScheduledPanel")->isEnabled());
    EXPECT_TRUE(Checked("DailyCheck"));
    Click("WeeklyCheck");
    EXPECT_FALSE(Checked("DailyCheck"));
    EXPECT_TRUE(Checked("WeeklyCheck"));
    Click("IntervalScheduled"); // already checked: nothing happens
    EXPECT_TRUE(Checked("WeeklyCheck"));
    // Automatically clears both Daily and Weekly, so the next switch to Scheduled starts from
    // Daily again, not from Weekly.
    Click("IntervalAutomatically");
    EXPECT_FALSE(Control("ScheduledPanel")->isEnabled());
    EXPECT_FALSE(Checked("DailyCheck"));
    EXPECT_FALSE(Checked("WeeklyCheck"));
    EXPECT_FALSE(Checked("IntervalScheduled"));
    Click("IntervalScheduled");
    EXPECT_TRUE(Checked("DailyCheck"));
    EXPECT_FALSE(Checked("WeeklyCheck"));
    EXPECT_FALSE(Checked("IntervalAutomatically"));
}

TEST_F(SettingsFormTest, SaveWritesEveryKeyInOrderThenReloadsRearmsAndCloses) {
    // No settings file has been written, so the dialog opens on its starting values, and each
    // click below turns a box or a mode on.
    Form->ShowSettings();
    for (const char* Name : {"Windows95Check", "WindowsMilleniumCheck", "WormAndVirusFixesCheck",
                             "SoundsCheck", "IntervalScheduled", "WeeklyCheck"})
        Click(Name);
    // The leading space reaches the file unchanged, as the expected line shows.
    Control<QLineEdit>("SoundFile")->setText(" not checked.wav");
    Control<QSpinBox>("AlertDisplayTime")->setValue(4);
    Control<QSpinBox>("DayHour")->setValue(6);
    Control<QSpinBox>("DayMinute")->setValue(5);
    Control<QSpinBox>("WeeklyHour")->setValue(23);
    Control<QSpinBox>("WeeklyMinute")->setValue(59);
    // Index 2 is Wednesday, written as ScheduledDay=3: the day is the index plus one.
    Control<QComboBox>("WeekDay")->setCurrentIndex(2);
    Click("OkButton");
    // The sections come in a fixed order, and so do the keys within each. AlertCheck was never
    // clicked, so AlertUser is 0.
    const std::vector<std::string> Expected = {
        "[Alerts]",
        "aoWin95=1",
        "aoWin98=0",
        "aoWinNTWrk=0",
        "aoWinNTSrv=0",
        "aoWinME=1",
        "aoWin2000Wrk=0",
        "aoWin2000Srv=0",
        "aoWinXP=0",
        "aoWin2003Srv=0",
        "aoWormsFixes=1",
        "[Sounds]",
        "PlaySound=1",
        "SoundFile= not checked.wav",
        "[AlertMethod]",
        "AlertUser=0",
        "PopupTimeout=4",
        "[Interval]",
        "IntervalType=1",
        "ScheduledInterval=1",
        "ScheduledDailyHour=6",
        "ScheduledDailyMinute=5",
        "ScheduledWeeklyHour=23",
        "ScheduledWeeklyMinute=59",
        "ScheduledDay=3",
    };
    EXPECT_EQ(FileLines(), Expected);
    // The records are reloaded from the file, so only the three clicked options set bits.
    EXPECT_EQ(AlertOptions, OptionBit(aoWin95) | OptionBit(aoWinME) | OptionBit(aoWormsFixes));
    EXPECT_TRUE(Sounds.PlaySound);
    EXPECT_EQ(AlertMethod.PopupTimeout, 4);
    // The scheduler is re-armed from the reloaded records.
    ASSERT_EQ(Applied.size(), 1u);
    // The re-arm sees the reloaded weekly schedule: Weekly, hour 23 and day 3.
    EXPECT_TRUE(Applied[0].Weekly);
    EXPECT_EQ(Applied[0].WeeklyHour, 23);
    EXPECT_EQ(Applied[0].ScheduledDay, 3);
    EXPECT_FALSE(Form->isVisible());
    // A successful save logs nothing.
    EXPECT_TRUE(Logged.empty());
}

TEST_F(SettingsFormTest, SaveLeavesTheModeAndDayKeysAloneWhenNoneIsChosen) {
    const struct {
        const char* File;
        const char* Click; // before saving
        const char* ScheduledInterval;
        const char* ScheduledDay;
        // These are the values expected in the one re-arm snapshot, in TSchedule's order.
        TSchedule Reloaded;
    } Cases[] = {
        // "Automatically": no mode written, the hours and minutes are.
        {"IntervalType=0\nScheduledInterval=1\nScheduledDailyHour=3\nScheduledDailyMinute=0\n"
         "ScheduledWeeklyHour=0\nScheduledWeeklyMinute=0\nScheduledDay=2\n",
         nullptr,
         "1",
         "2",
         {false, false, true, 3, 0, 0, 0, 2}},
        // "Weekly" without a day: the file had none, so the reloaded day is 0.
        {"IntervalType=1\nScheduledInterval=1\n",
         nullptr,
         "1",
         "",
         {false, true, false, 0, 0, 0, 0, 0}},
        // A day past Sunday shows no day and is kept.
        {"IntervalType=1\nScheduledInterval=0\nScheduledDay=9\nScheduledDailyHour=0\n"
         "ScheduledDailyMinute=0\nScheduledWeeklyHour=0\nScheduledWeeklyMinute=0\n",
         "IntervalAutomatically",
         "0",
         "9",
         {false, false, true, 0, 0, 0, 0, 9}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.File);
        NewForm();
        StartWith(std::string("[Interval]\n") + Case.File);
        Form->ShowSettings();
        // Only the third case clicks, switching from Scheduled to Automatically before saving.
        if (Case.Click)
            Click(Case.Click);
        Click("OkButton");
        // The mode and day keys keep what the file had, read back here as "1" and "2" in the first
        // case, empty in the second and "0" and "9" in the third.
        EXPECT_EQ(ReadSetting(SectionInterval, "ScheduledInterval"), Case.ScheduledInterval);
        EXPECT_EQ(ReadSetting(SectionInterval, "ScheduledDay"), Case.ScheduledDay);
        // Minutes are always written: the second case had no such key and still reads "0" from the
        // spin box.
        EXPECT_EQ(ReadSetting(SectionInterval, "ScheduledWeeklyMinute"), "0");
        ASSERT_EQ(Applied.size(), 1u);
        const TSchedule& Got = Applied[0];
        const TSchedule& Want = Case.Reloaded;
        // Only the modes, the daily hour and the day are compared; for example, the first case
        // reloads Automatically with daily hour 3 and day 2.
        EXPECT_EQ(Got.Daily, Want.Daily);
        EXPECT_EQ(Got.Weekly, Want.Weekly);
        EXPECT_EQ(Got.Automatic, Want.Automatic);
        EXPECT_EQ(Got.DailyHour, Want.DailyHour);
        EXPECT_EQ(Got.ScheduledDay, Want.ScheduledDay);
    }
}

TEST_F(SettingsFormTest, CancelWritesNothingAndShowingAgainRefillsTheControls) {
    const std::string Original = "[AlertMethod]\nAlertUser=1\nPopupTimeout=3\n";
    StartWith(Original);
    Form->ShowSettings();
    // Both clicks change only the controls, and Cancel must discard them.
    Click("AlertCheck");
    Click("Windows95Check");
    Click("CancelButton");
    EXPECT_FALSE(Form->isVisible());
    // The file must be byte-for-byte the same, and the scheduler is not re-armed.
    EXPECT_EQ(FileText(), Original);
    EXPECT_TRUE(Applied.empty());
    // Showing again refills the controls from the records: AlertCheck is back on and
    // Windows95Check back off.
    Form->ShowSettings();
    EXPECT_TRUE(Checked("AlertCheck"));
    EXPECT_FALSE(Checked("Windows95Check"));
}

TEST_F(SettingsFormTest, AskingForTheOpenDialogAgainKeepsTheEditsInProgress) {
    StartWith("[AlertMethod]\nAlertUser=1\n");
    Form->ShowSettings();
    Click("AlertCheck");
    Control<QLineEdit>("SoundFile")->setText("typed");
    // Calling ShowSettings on the dialog that is already open does not refill it, so the unchecked
    // box and the typed text survive.
    Form->ShowSettings();
    EXPECT_FALSE(Checked("AlertCheck"));
    EXPECT_EQ(Control<QLineEdit>("SoundFile")->text(), "typed");
}

TEST_F(SettingsFormTest, SaveShowsAPencilAndCancelARedCross) {
    for (const auto& [Name, Picture] : {std::pair("OkButton", "button/save.png"),
                                        std::pair("CancelButton", "button/cancel.png")}) {
        SCOPED_TRACE(Name);
        auto* Button = Control<QPushButton>(Name);
        // Both pictures are converted to one format, as Contains requires; only the picture's
        // opaque pixels must match the grab.
        const QImage Image = QImage(QStringLiteral(":/zozuzizu/") + QLatin1String(Picture))
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(Image.size(), QSize(16, 16));
        EXPECT_EQ(Button->iconSize(), QSize(16, 16));
        EXPECT_TRUE(
            Contains(Button->grab().toImage().convertToFormat(QImage::Format_ARGB32), Image));
    }
}

TEST_F(SettingsFormTest, NeitherEnterNorEscapeAnswersAButton) {
    // An empty file is written so that FileText afterwards can show that nothing was saved.
    StartWith("");
    Form->ShowSettings();
    // The keys are sent straight to the dialog. Escape would close an ordinary dialog, and Return
    // or Enter would press a default button.
    for (const int Key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &Press);
    }
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(FileText(), "");
    EXPECT_TRUE(Applied.empty());
}

TEST_F(SettingsFormTest, AFailedSaveIsLoggedOnceAndKeepsTheDialogAndTheRecords) {
    const std::string Original = "[Alerts]\naoWin95=1\n[AlertMethod]\nPopupTimeout=3\n";
    StartWith(Original);
    // 0444 makes the file read-only, so the save's write fails; the chmod itself must succeed for
    // the case to mean anything.
    ASSERT_EQ(::chmod(IniFileName.c_str(), 0444), 0);
    Form->ShowSettings();
    Click("Windows98Check");
    Control<QSpinBox>("AlertDisplayTime")->setValue(9);
    Click("OkButton");
    // The message names the file and appears only once.
    EXPECT_EQ(Logged, std::vector<std::string>{"Unable to write to " + IniFileName});
    EXPECT_TRUE(Form->isVisible());
    // The dialog stays open with the user's edits, and the records keep the file's values: only
    // Win95 is set and the timeout is still 3.
    EXPECT_TRUE(Checked("Windows98Check"));
    EXPECT_EQ(AlertOptions, OptionBit(aoWin95));
    EXPECT_EQ(AlertMethod.PopupTimeout, 3);
    EXPECT_TRUE(Applied.empty());
    EXPECT_EQ(FileText(), Original);
}

// A value the file cannot hold, such as a sound file's name with a line break pasted from a
// terminal, fails the save before any key is written: settings.ini stays as it was.
TEST_F(SettingsFormTest, AValueTheFileCannotHoldLeavesTheFileUntouched) {
    const std::string Original = "[Alerts]\naoWin95=1\n[AlertMethod]\nPopupTimeout=3\n";
    StartWith(Original);
    Form->ShowSettings();
    Click("Windows98Check");
    // The line break is what the file cannot hold. The earlier check box click shows that no other
    // key was written either.
    Control<QLineEdit>("SoundFile")->setText("/usr/share/sounds/ding.wav\nrm -rf");
    Click("OkButton");
    EXPECT_EQ(Logged, std::vector<std::string>{"Unable to write to " + IniFileName});
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(AlertOptions, OptionBit(aoWin95));
    EXPECT_TRUE(Applied.empty());
    EXPECT_EQ(FileText(), Original);
}

TEST_F(SettingsFormTest, TheBrowseButtonPutsTheChosenFileIntoTheField) {
    const QString Chosen = Folder.filePath("chime.wav");
    // The file must exist for the file dialog to accept it.
    QFile(Chosen).open(QIODevice::WriteOnly);
    Form->ShowSettings();
    // The user types the file's path into the dialog and confirms.
    bool Answered = false;
    QTimer Answer;
    // trigger() runs the file dialog modally and returns only when it closes, so a timer polling
    // every 5 ms finds the dialog from inside that loop and answers it.
    QObject::connect(&Answer, &QTimer::timeout, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        // The timer stops once the dialog is found, so it answers only once.
        Answer.stop();
        auto* FileName = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // If the name field is not found, the dialog is rejected so that the test does not hang;
        // Answered stays false and the check below fails.
        if (!FileName) {
            Dialog->reject();
            return;
        }
        FileName->setText(Chosen);
        static_cast<QDialog*>(Dialog)->accept(); // public there, protected here
        Answered = true;
    });
    Answer.start(5);
    auto* Browse = Control<QLineEdit>("SoundFile")->findChild<QAction*>("SoundFileBrowse");
    ASSERT_NE(Browse, nullptr);
    Browse->trigger();
    // Answered is read after trigger returns, which shows that the dialog ran and closed within
    // that call.
    EXPECT_TRUE(Answered);
    EXPECT_EQ(Control<QLineEdit>("SoundFile")->text(), Chosen);
}

TEST_F(SettingsFormTest, TheOpenDialogBlocksNothing) {
    Form->ShowSettings();
    EXPECT_FALSE(Form->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    int Ticks = 0;
    QTimer Timer;
    QObject::connect(&Timer, &QTimer::timeout, [&Ticks] { ++Ticks; });
    // A 10 ms timer must tick three times while the dialog is open, well inside RunUntil's 10 s
    // limit.
    Timer.start(10);
    EXPECT_TRUE(RunUntil([&] { return Ticks >= 3; }));
    EXPECT_TRUE(Form->isVisible());
}
