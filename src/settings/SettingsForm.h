// The settings dialog. Created hidden at start-up; its creation runs the start-up chain, and
// closing it only hides it. It blocks no other window. Its controls exist once the dialog has
// been polished (shown, or ensurePolished()); every control's object name is its name in the
// dialog (Windows95Check, SoundFile, OkButton, ...).
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string_view>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace zz {

class TSettingsForm : public QDialog {
public:
    // FormCreate runs once, at the end of construction. ApplySchedule re-arms the scheduler
    // after a save; LogError receives the message of a save that failed.
    TSettingsForm(const std::function<void()>& FormCreate, std::function<void()> ApplySchedule,
                  std::function<void(std::string_view Message)> LogError);

    // Makes the dialog visible and brings it to the front; only a hidden dialog is filled from
    // the settings records, so edits in progress survive.
    void ShowSettings();

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void CreateControls();
    void FormShow();
    void IntervalAutomaticallyClick();
    void IntervalScheduledClick();
    void OkButtonClick();
    void CancelButtonClick();
    void SaveSettings();

    std::function<void()> ApplySchedule;
    std::function<void(std::string_view Message)> LogError;

    // In the order of AlertOptionKeys; empty until the controls are made.
    std::array<QCheckBox*, 10> OptionChecks{};
    QCheckBox* SoundsCheck;
    QLineEdit* SoundFile;
    QCheckBox* AlertCheck;
    QSpinBox* AlertDisplayTime;
    QRadioButton* IntervalAutomatically;
    QRadioButton* IntervalScheduled;
    QWidget* ScheduledPanel;
    QButtonGroup* ScheduledGroup;
    QRadioButton* DailyCheck;
    QRadioButton* WeeklyCheck;
    QSpinBox* DayHour;
    QSpinBox* DayMinute;
    QSpinBox* WeeklyHour;
    QSpinBox* WeeklyMinute;
    QComboBox* WeekDay;
};

} // namespace zz
