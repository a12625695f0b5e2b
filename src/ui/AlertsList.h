// `TMyListView`, the list of "Today's Alerts": one 490-pixel column without a header, rows in
// the order they were added, each with its severity image and the address a click opens, over
// a tiled background picture that shows through the text.
#pragma once

#include <QTreeWidget>

#include <functional>
#include <string>

namespace zz {

class TMyListView : public QTreeWidget {
public:
    explicit TMyListView(QWidget* Parent);

    void AddRow(const QIcon& Image, const std::string& Caption, const std::string& DetailURL);
    // Tiles the picture in FileName (or on a high-DPI screen its "@2x" drawing) behind the rows;
    // the plain background stays when it is missing or unreadable.
    void SetBackgroundImage(const std::string& FileName);

    // The address of the selected row, or empty text when no row is selected.
    std::string SelectedURL() const;

    // Runs for every click in the list (the list's click event).
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

} // namespace zz
