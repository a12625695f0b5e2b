/*
 * Paints the four edge images of the alerts window's skin at a Scale. The top carries the header
 * panel and the frame's upper edge, the bottom carries the frame's lower edge and a bar of five
 * buttons, and each side is a strip in which every pixel column has one colour. Every edge colour
 * comes from a TProfile, which maps a depth measured from the rim to a colour. Profile fixes the
 * outer band, the highlight and the rim, and PlainEdge and StripEdge differ only inside that.
 */
#include "AlertsSkin.h"

#include "ButtonIcons.h"
#include "Header.h"
#include "Paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace zz {

namespace {

const QColor Outer(0xD6, 0xD6, 0xD6);
const QColor Rim(0x5C, 0x5C, 0x5C);
const QColor MidGrey(0xA6, 0xA6, 0xA6);
const QColor Inner(0xE9, 0xE9, 0xE9);
const QColor Strip(0xC6, 0xC6, 0xC6);

constexpr int Width = 529;
constexpr int LeftRim = 4;
// This is 523, nine pixels into the 15-pixel right column; AlertsRight subtracts Width - 15 so
// that its depths line up with the frame edges painted here.
constexpr int RightRim = Width - 15 + 9;

// Outside the rim: outer band, white highlight. Inside: Inside(depth) from depth 1.
TProfile Profile(std::function<QColor(int)> Inside) {
    // Depth 0 is the rim, negative depths lie outside it and positive ones inside. Inside is
    // copied into the returned profile, so it outlives this call.
    return [Inside](int Depth) {
        if (Depth <= -2)
            return Outer;
        if (Depth == -1)
            return QColor(Qt::white);
        if (Depth == 0)
            return Rim;
        return Inside(Depth);
    };
}

// The left and top edges: mid grey, then the light inner grey.
TProfile PlainEdge() {
    return Profile([](int Depth) { return Depth == 1 ? MidGrey : Inner; });
}

// The right edge: a darker line, then the medium-grey strip.
TProfile StripEdge() {
    return Profile([](int Depth) { return Depth == 1 ? QColor(0x8E, 0x8E, 0x8E) : Strip; });
}

void PaintFrameEdge(QImage& Image, const QRect& Area, int RimRow, int InwardY, double Radius) {
    // The edge is split at x 264. The right half gets the right rim, direction -1 and StripEdge
    // first, so its side matches AlertsRight.
    const int Middle = Width / 2;
    PaintCorner(Image, QRect(Area.left(), Area.top(), Middle, Area.height()),
                {LeftRim, RimRow, 1, InwardY, Radius, PlainEdge(), PlainEdge()});
    PaintCorner(Image, QRect(Middle, Area.top(), Width - Middle, Area.height()),
                {RightRim, RimRow, -1, InwardY, Radius, StripEdge(), PlainEdge()});
}

QImage Column(int ColumnWidth, int Scale, const std::function<QColor(int)>& ColourAt) {
    QImage Image = Canvas(ColumnWidth, 262, Scale);
    // X / Scale gives the unscaled column, so at Scale 2 pixels 18 and 19 both take column 9.
    for (int X = 0; X < Image.width(); ++X)
        for (int Y = 0; Y < Image.height(); ++Y)
            Image.setPixelColor(X, Y, ColourAt(X / Scale));
    return Image;
}

struct TButton {
    int Left;
    int Right;
    const char* Caption;
    void (*Icon)(QPainter&, const QRectF&);
};

void PaintButton(QPainter& Painter, const TButton& Button) {
    constexpr double Top = 8;
    constexpr double Bottom = 26;
    // Half-pixel offsets put the 1-pixel outline on pixel centres. The pill is 17 high, so Radius
    // 8.5 makes each end a full half circle.
    const QRectF Pill(Button.Left + 0.5, Top + 0.5, Button.Right - Button.Left, Bottom - Top - 1);
    QLinearGradient Face(0, Top, 0, Bottom);
    Face.setColorAt(0, Qt::white);
    Face.setColorAt(0.5, QColor(0xF4, 0xF4, 0xF4));
    Face.setColorAt(1, QColor(0xDE, 0xDE, 0xDE));
    Painter.setPen(QPen(QColor(0x9C, 0x9C, 0x9C), 1));
    Painter.setBrush(Face);
    const double Radius = Pill.height() / 2;
    Painter.drawRoundedRect(Pill, Radius, Radius);

    QRectF Text = Pill.adjusted(Radius / 2, 0, -Radius / 2, 0);
    if (Button.Icon != nullptr) {
        const QRectF IconBox(Pill.left() + 4, Pill.top() + 1.5, 14, 14);
        Button.Icon(Painter, IconBox);
        Text.setLeft(IconBox.right() + 2);
    }
    const QString Caption = QString::fromLatin1(Button.Caption);
    int Size = 10;
    // The caption shrinks from size 10 one step at a time until it fits the text box, but never
    // below 7; at 7 it is drawn even if still wider. With an icon, the box starts 2 past the icon,
    // 20.5 right of Left.
    while (Size > 7 && QFontMetricsF(BoldFace(Size)).horizontalAdvance(Caption) > Text.width())
        --Size;
    Painter.setFont(BoldFace(Size));
    Painter.setPen(QColor(0x44, 0x44, 0x44));
    Painter.drawText(Text, Qt::AlignCenter, Caption);
}

void PaintButtonBar(QImage& Image) {
    QPainter Painter(&Image);
    // These axis-aligned fills come before antialiasing is switched on. Rows 7 to 33 take the
    // gradient, then rows 7 and 34 to 37 are painted over it as single lines.
    QLinearGradient Bar(0, 7, 0, 34);
    Bar.setColorAt(0, QColor(0xFD, 0xFD, 0xFD));
    Bar.setColorAt(1, QColor(0xF1, 0xF1, 0xF1));
    Painter.fillRect(QRect(0, 7, Width, 27), Bar);
    Painter.fillRect(QRect(0, 7, Width, 1), QColor(0xC8, 0xC8, 0xC8));
    Painter.fillRect(QRect(0, 34, Width, 1), QColor(0xDA, 0xDA, 0xDA));
    Painter.fillRect(QRect(0, 35, Width, 1), QColor(0xB4, 0xB4, 0xB4));
    Painter.fillRect(QRect(0, 36, Width, 1), QColor(0x9A, 0x9A, 0x9A));
    Painter.fillRect(QRect(0, 37, Width, 1), QColor(0xC4, 0xC4, 0xC4));

    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    static const TButton Buttons[] = {
        {18, 70, "STOP", PaintStopIcon},
        {82, 145, "CHECK", PaintCheckIcon},
        {158, 231, "SETTINGS", PaintSettingsIcon},
        {244, 357, "CHECK ARCHIVE", PaintArchiveIcon},
        {469, 508, "HIDE", nullptr},
    };
    for (const TButton& Button : Buttons)
        PaintButton(Painter, Button);
}

} // namespace

QImage AlertsTop(int Scale) {
    QImage Image = Canvas(Width, 55, Scale, Outer);
    PaintHeader(Image, QColor(0x9A, 0x9A, 0x9A), QColor(0xC1, 0xC1, 0xC1), true);
    PaintFrameEdge(Image, QRect(0, 41, Width, 14), 48, 1, 7);
    return Image;
}

QImage AlertsBottom(int Scale) {
    QImage Image = Canvas(Width, 38, Scale);
    PaintFrameEdge(Image, QRect(0, 0, Width, 7), 3, -1, 3);
    PaintButtonBar(Image);
    return Image;
}

QImage AlertsRight(int Scale) {
    const TProfile Edge = StripEdge();
    return Column(15, Scale, [&Edge](int X) { return Edge(RightRim - (Width - 15) - X); });
}

QImage AlertsLeft(int Scale) {
    const TProfile Edge = PlainEdge();
    return Column(7, Scale, [&Edge](int X) { return Edge(X - LeftRim); });
}

} // namespace zz
