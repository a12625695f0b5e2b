// A transparent, captionless area over a painted button: no text, no hover effect, the
// default cursor; a left click inside it runs its action.
#pragma once

#include <QWidget>

#include <functional>

namespace zz {

class TClickZone : public QWidget {
public:
    TClickZone(QWidget* Parent, const QRect& Place, std::function<void()> OnClick);

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    std::function<void()> OnClick;
    bool Pressed = false;
};

} // namespace zz
