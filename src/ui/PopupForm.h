// The popup that announces one alert: a small frameless window at the bottom right of the
// work area, showing the alert's title on its level's colour. It closes after TimeoutSeconds
// (never, when 0 or less) and then posts WM_POPUPCLOSED to the "Today's Alerts" window once.
#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;

namespace zz {

class TPPfrm : public QWidget {
public:
    TPPfrm();
    // Destroying an open popup (at exit) posts nothing.
    ~TPPfrm() override = default;

    // Set by the dispatcher before ShowPopup.
    std::string AlertTitle;
    std::string DetailURL;
    std::uint32_t BackColor = 0; // 0x00BBGGRR
    std::int32_t TimeoutSeconds = 0;
    std::uint8_t Level = 0;

    // Fills in the data, places the popup and shows it without taking the keyboard focus.
    void ShowPopup();

private:
    void TimerTimer();

    QLabel* DescriptionMemo;
    QTimer Timer;
};

} // namespace zz
