// The popup that announces one alert: a small frameless window that slides in from the right
// edge of the work area, shows the alert's title on its level's skin and closes after
// TimeoutSeconds (never, when 0 or less), or at once when its text is clicked, which opens
// DetailURL. Either way it posts WM_POPUPCLOSED to the "Today's Alerts" window once.
#pragma once

#include "ui/WindowTimer.h"

#include <QTimer>

#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;

namespace zz {

class TPPfrm : public QWidget {
public:
    // Created hidden; it never takes the keyboard focus.
    TPPfrm();
    // Destroying an open popup (at exit) posts nothing.
    ~TPPfrm() override = default;

    // Set by the dispatcher before ShowPopup.
    std::string AlertTitle;
    std::string DetailURL;
    std::uint32_t BackColor = 0; // 0x00BBGGRR
    std::int32_t TimeoutSeconds = 0;
    std::uint8_t Level = 0;

    // Fills in the data, places the popup beyond the right edge and starts the slide.
    void ShowPopup();

protected:
    // The text's hover and click.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void EffectTimerTimer();
    void TimerTimer();
    void DescriptionMemoClick();
    void DescriptionMemoMouseEnter();
    void DescriptionMemoMouseLeave();
    void EnableCloseTimer();
    void SetTextColour(const QColor& Colour);
    void CloseAndDestroy();

    QLabel* TopImage;
    QLabel* BottomImage;
    QLabel* LeftImage;
    QLabel* DescriptionMemo;
    // The slide's ticks keep their 3 ms beat whatever a step costs: the slide takes 227 × 3 ms.
    QTimer JvTimer1;
    TWindowTimer Timer;
    std::int32_t SlideStep = 0;
    // Kept rather than read back: a window manager may report a stale position.
    int SlideTop = 0;
};

} // namespace zz
