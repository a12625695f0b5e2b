#include "ui/PopupForm.h"

#include "alerts/AlertsWindow.h"
#include "alerts/WindowMessages.h"
#include "ui/Fonts.h"
#include "ui/OpenLink.h"
#include "ui/Skins.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace zz {

namespace {

constexpr int PopupWidth = 226;
constexpr int PopupHeight = 113;
constexpr int BottomGap = 10;
constexpr int SlideMilliseconds = 3;

QColor ColourOf(std::uint32_t BackColor) {
    return QColor(BackColor & 0xFF, (BackColor >> 8) & 0xFF, (BackColor >> 16) & 0xFF);
}

// What the panels leave of the primary screen, in desktop coordinates: a panel at the top or
// left, or another monitor left of or above the primary one, moves its origin.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The parts carry their names, by which tests find them.
QLabel* Band(QWidget* Parent, const char* Name) {
    auto* Image = new QLabel(Parent);
    Image->setObjectName(Name);
    Image->setScaledContents(true);
    return Image;
}

} // namespace

TPPfrm::TPPfrm()
    // Placed by itself, past the window manager: a tiling one (sway) centres every floating
    // window it manages, whatever place the window asks for.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      TopImage(Band(this, "TopImage")), BottomImage(Band(this, "BottomImage")),
      LeftImage(Band(this, "LeftImage")), DescriptionMemo(new QLabel(this)),
      Timer([this] { TimerTimer(); }, 0) {
    JvTimer1.setTimerType(Qt::PreciseTimer);
    JvTimer1.setInterval(SlideMilliseconds);
    QObject::connect(&JvTimer1, &QTimer::timeout, this, [this] { EffectTimerTimer(); });
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(PopupWidth, PopupHeight);
    setAutoFillBackground(true);
    DescriptionMemo->setObjectName("DescriptionMemo");
    // Lies over the plain fill rows of the top and bottom bands.
    DescriptionMemo->setGeometry(24, 51, 201, 51);
    DescriptionMemo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DescriptionMemo->setWordWrap(true);
    DescriptionMemo->setTextFormat(Qt::PlainText);
    DescriptionMemo->setTextInteractionFlags(Qt::NoTextInteraction);
    DescriptionMemo->setFont(PopupFont());
    DescriptionMemo->setCursor(Qt::PointingHandCursor);
    DescriptionMemo->setAutoFillBackground(true);
    DescriptionMemo->installEventFilter(this);
}

void TPPfrm::ShowPopup() {
    SlideStep = 0;
    // Any other level has no pictures: the bands stay empty and show the background.
    TopImage->setPixmap(PopupTopImage(Level));
    BottomImage->setPixmap(PopupBottomImage(Level));
    LeftImage->setPixmap(PopupLeftImage(Level));
    // In pixels of the window: on a high-DPI screen the pictures have twice as many.
    const int TopHeight = qRound(TopImage->pixmap().deviceIndependentSize().height());
    const int BottomHeight = qRound(BottomImage->pixmap().deviceIndependentSize().height());
    TopImage->setGeometry(0, 0, PopupWidth, TopHeight);
    BottomImage->setGeometry(0, PopupHeight - BottomHeight, PopupWidth, BottomHeight);
    LeftImage->setGeometry(0, TopHeight,
                           qRound(LeftImage->pixmap().deviceIndependentSize().width()),
                           PopupHeight - TopHeight - BottomHeight);

    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, ColourOf(BackColor));
    setPalette(Colours);
    SetTextColour(QGuiApplication::palette().color(QPalette::WindowText));
    const QString Title = QString::fromStdString(AlertTitle);
    DescriptionMemo->setText(Title);
    setWindowTitle(Title);
    // 0 or less: the popup stays until it is clicked. A very long time-out is cut to the
    // longest interval a timer takes.
    Timer.SetInterval(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{TimeoutSeconds} * 1000, 0, INT_MAX)));

    const QRect Area = WorkArea();
    SlideTop = Area.y() + Area.height() - PopupHeight - BottomGap;
    move(Area.x() + Area.width() + 1, SlideTop);
    JvTimer1.start();
}

bool TPPfrm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != DescriptionMemo || !isVisible())
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::Enter:
        DescriptionMemoMouseEnter();
        break;
    case QEvent::Leave:
        DescriptionMemoMouseLeave();
        break;
    case QEvent::MouseButtonRelease: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() == Qt::LeftButton &&
            DescriptionMemo->rect().contains(Mouse->position().toPoint())) {
            DescriptionMemoClick();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TPPfrm::EffectTimerTimer() {
    if (!isVisible())
        show();
    // Every position follows from SlideStep: one pixel to the left per tick, 227 ticks.
    const QRect Area = WorkArea();
    const int Right = Area.x() + Area.width();
    const int Left = Right - SlideStep;
    move(Left, SlideTop);
    ++SlideStep;
    if (Right - PopupWidth == Left) {
        JvTimer1.stop();
        EnableCloseTimer();
    }
}

void TPPfrm::TimerTimer() {
    CloseAndDestroy();
}

void TPPfrm::DescriptionMemoClick() {
    OpenLink(DetailURL);
    CloseAndDestroy();
}

void TPPfrm::DescriptionMemoMouseEnter() {
    // The countdown pauses while the pointer rests on the text.
    Timer.Disable();
    SetTextColour(Qt::blue);
}

void TPPfrm::DescriptionMemoMouseLeave() {
    EnableCloseTimer();
    SetTextColour(QGuiApplication::palette().color(QPalette::WindowText));
}

void TPPfrm::EnableCloseTimer() {
    if (Timer.Interval() > 0)
        Timer.Enable();
}

void TPPfrm::SetTextColour(const QColor& Colour) {
    QPalette Colours = DescriptionMemo->palette();
    Colours.setColor(QPalette::Window, ColourOf(BackColor));
    Colours.setColor(QPalette::WindowText, Colour);
    DescriptionMemo->setPalette(Colours);
}

// Posts the close once: the hidden popup takes no more clicks and its timers are stopped, so
// nothing runs between now and its deletion.
void TPPfrm::CloseAndDestroy() {
    JvTimer1.stop();
    Timer.Disable();
    PostToAlertsWindow(AlertsWindow(), WM_POPUPCLOSED, 0, 0);
    hide();
    deleteLater();
}

} // namespace zz
