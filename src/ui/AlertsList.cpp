/*
 * Turns a headerless single-column tree widget into a flat list: each row keeps its address in the
 * item's user-role data, which SelectedURL reads back. A release on empty space clears the
 * selection before the base handler runs, so a left-button OnClick sees either the clicked row or
 * no row at all.
 */
#include "ui/AlertsList.h"

#include "resources/BuiltInPicture.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>

namespace zz {

namespace {

constexpr int ColumnWidth = 490;
// The address a row carries is kept as text of at most 499 characters.
constexpr qsizetype MaxURLLength = 499;

} // namespace

TMyListView::TMyListView(QWidget* Parent) : QTreeWidget(Parent) {
    setColumnCount(1);
    setColumnWidth(0, ColumnWidth);
    // With stretching off, the column keeps its fixed 490 pixels instead of following the
    // viewport's width.
    header()->setStretchLastSection(false);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setFrameShape(QFrame::NoFrame);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(16, 16));
    setMouseTracking(false);
    setAutoScroll(false);
}

void TMyListView::AddRow(const QIcon& Image, const std::string& Caption,
                         const std::string& DetailURL) {
    auto* Row = new QTreeWidgetItem(this);
    Row->setText(0, QString::fromStdString(Caption));
    Row->setIcon(0, Image);
    // An address of 600 characters is stored as its first 499.
    Row->setData(0, Qt::UserRole, QString::fromStdString(DetailURL).left(MaxURLLength));
}

void TMyListView::SetBackgroundImage(const std::string& FileName) {
    const QPixmap Picture = PictureForScreens(QString::fromStdString(FileName));
    if (Picture.isNull())
        return;
    QPalette Colours = viewport()->palette();
    // A pixmap brush on the viewport's Base role tiles the picture behind the rows.
    Colours.setBrush(QPalette::Base, QBrush(Picture));
    viewport()->setPalette(Colours);
    viewport()->setAutoFillBackground(true);
}

std::string TMyListView::SelectedURL() const {
    const QList<QTreeWidgetItem*> Rows = selectedItems();
    if (Rows.isEmpty())
        return {};
    // Single selection leaves at most one row here.
    return Rows.front()->data(0, Qt::UserRole).toString().toStdString();
}

void TMyListView::mouseReleaseEvent(QMouseEvent* Event) {
    // A click on empty space leaves no row selected.
    if (!indexAt(Event->position().toPoint()).isValid())
        clearSelection();
    QTreeWidget::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

} // namespace zz
