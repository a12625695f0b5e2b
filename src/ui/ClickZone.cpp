#include "ui/ClickZone.h"

#include <QMouseEvent>

namespace zz {

TClickZone::TClickZone(QWidget* Parent, const QRect& Place, std::function<void()> OnClick)
    : QWidget(Parent), OnClick(std::move(OnClick)) {
    setGeometry(Place);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TClickZone::mousePressEvent(QMouseEvent* Event) {
    Pressed = Event->button() == Qt::LeftButton;
}

// A click is a press and a release of the left button inside the zone, as a label's click is.
void TClickZone::mouseReleaseEvent(QMouseEvent* Event) {
    const bool Click = Pressed && Event->button() == Qt::LeftButton &&
                       rect().contains(Event->position().toPoint());
    Pressed = false;
    if (Click)
        OnClick();
}

} // namespace zz
