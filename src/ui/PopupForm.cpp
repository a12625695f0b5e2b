#include "ui/PopupForm.h"

#include "alerts/AlertsWindow.h"
#include "alerts/WindowMessages.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace zz {

namespace {

constexpr int PopupWidth = 226;
constexpr int PopupHeight = 113;
constexpr int BottomGap = 10;

QColor ColourOf(std::uint32_t BackColor) {
    return QColor(BackColor & 0xFF, (BackColor >> 8) & 0xFF, (BackColor >> 16) & 0xFF);
}

} // namespace

TPPfrm::TPPfrm()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      DescriptionMemo(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(PopupWidth, PopupHeight);
    DescriptionMemo->setGeometry(24, 51, 201, 51);
    DescriptionMemo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DescriptionMemo->setWordWrap(true);
    DescriptionMemo->setTextFormat(Qt::PlainText);
    Timer.setSingleShot(true);
    QObject::connect(&Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

void TPPfrm::ShowPopup() {
    setAutoFillBackground(true);
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, ColourOf(BackColor));
    setPalette(Colours);
    const QString Title = QString::fromStdString(AlertTitle);
    DescriptionMemo->setText(Title);
    setWindowTitle(Title);
    // The work area's width and height serve as coordinates, as the popup has always done.
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    move(Area.width() - PopupWidth, Area.height() - PopupHeight - BottomGap);
    show();
    // 0 or less: the popup stays until the program ends. A very long time-out is cut to the
    // longest interval a timer takes.
    if (TimeoutSeconds > 0)
        Timer.start(
            static_cast<int>(std::min<std::int64_t>(std::int64_t{TimeoutSeconds} * 1000, INT_MAX)));
}

void TPPfrm::TimerTimer() {
    PostToAlertsWindow(AlertsWindow(), new TMessageEvent(WM_POPUPCLOSED, 0, 0));
    hide();
    deleteLater();
}

} // namespace zz
