/*
 * Draws the popup's top, bottom and left bands for an alert level from that level's fill, outer
 * and rim colours. The top and bottom bands hand two depth profiles to PaintCorner, while the left
 * band applies the side profile column by column; all three put the vertical rim on column
 * RimColumn.
 */
#include "PopupSkin.h"

#include "Header.h"
#include "Paint.h"

#include <array>

namespace zz {

namespace {

struct TColours {
    QColor Fill;
    QColor Outer;
    QColor Rim;
};

TColours ColoursOf(int Level) {
    static const std::array<TColours, 4> Levels = {{
        {QColor(0xDD, 0xEB, 0xFB), QColor(0xA9, 0xCD, 0xF4), QColor(0x26, 0x77, 0xC9)},
        {QColor(0xFB, 0xFB, 0x5B), QColor(0xDA, 0xDA, 0x28), QColor(0x6E, 0x6F, 0x18)},
        {QColor(0xFB, 0xE3, 0xD8), QColor(0xF4, 0xB9, 0x9B), QColor(0xA6, 0x54, 0x2B)},
        {QColor(0xFB, 0xE2, 0xE2), QColor(0xF4, 0xB5, 0xB5), QColor(0xDA, 0x37, 0x37)},
    }};
    // Level 1 to 4 picks entry Level - 1; any other level makes at() throw std::out_of_range.
    return Levels.at(Level - 1);
}

QColor Highlight(const TColours& C) {
    return Mix(C.Outer, Qt::white, 0.65);
}

// Across the left edge (depth counted from the rim at column 6): outer band, highlight, rim,
// two shades, fill.
TProfile SideProfile(const TColours& C) {
    return [C](int Depth) {
        if (Depth <= -2)
            return C.Outer;
        if (Depth == -1)
            return Highlight(C);
        if (Depth == 0)
            return C.Rim;
        if (Depth == 1)
            return Mix(C.Rim, C.Fill, 0.45);
        if (Depth == 2)
            return Mix(C.Rim, C.Fill, 0.75);
        return C.Fill;
    };
}

// Across the top edge (rim at row 44): outer band, highlight, rim, lighter shades, fill from
// row 49.
TProfile TopProfile(const TColours& C) {
    return [C](int Depth) {
        if (Depth <= -2)
            return C.Outer;
        if (Depth == -1)
            return Highlight(C);
        if (Depth == 0)
            return C.Rim;
        // Depths 1, 2 and 3 move 0.42, 0.64 and 0.86 of the way from rim to fill; depth 4 is fill
        // lightened towards white, and depth 5, row 49, is plain fill.
        if (Depth <= 3)
            return Mix(C.Rim, C.Fill, 0.2 + 0.22 * Depth);
        if (Depth == 4)
            return Mix(C.Fill, Qt::white, 0.35);
        return C.Fill;
    };
}

// Across the bottom edge (rim at row 7): fill in rows 0-4, shades, rim, darker shades in rows
// 8-12, a light line in row 13 and the outer band in rows 14-15.
TProfile BottomProfile(const TColours& C) {
    // Depth counts upward from rim row 7, so rows 5 and 6 take 0.8 and 0.5 of the way to fill, and
    // rows 8 to 12 run from 0.3 to 0.86 towards the outer colour.
    return [C](int Depth) {
        if (Depth >= 3)
            return C.Fill;
        if (Depth >= 1)
            return Mix(C.Rim, C.Fill, 0.3 * Depth + 0.2);
        if (Depth == 0)
            return C.Rim;
        if (Depth >= -5)
            return Mix(C.Rim, C.Outer, 0.3 + 0.14 * (-Depth - 1));
        if (Depth == -6)
            return Highlight(C);
        return C.Outer;
    };
}

constexpr int Width = 205;
constexpr int RimColumn = 6;

} // namespace

QImage PopupTop(int Level, int Scale) {
    const TColours C = ColoursOf(Level);
    QImage Image = Canvas(Width, 54, Scale, C.Outer);
    PaintHeader(Image, Mix(C.Rim, C.Outer, 0.35), Mix(C.Outer, C.Rim, 0.3), false);
    // PaintCorner sets every pixel of rows 41-53, so running it after the header leaves those rows
    // in the corner's colours whatever the header drew there; the circle's centre is at (14.5,
    // 52.5).
    PaintCorner(Image, QRect(0, 41, Width, 13),
                {RimColumn, 44, 1, 1, 8, SideProfile(C), TopProfile(C)});
    return Image;
}

QImage PopupBottom(int Level, int Scale) {
    const TColours C = ColoursOf(Level);
    QImage Image = Canvas(Width, 16, Scale);
    PaintCorner(Image, QRect(0, 0, Width, 16),
                {RimColumn, 7, 1, -1, 7, SideProfile(C), BottomProfile(C)});
    return Image;
}

QImage PopupLeft(int Level, int Scale) {
    static constexpr std::array<QSize, 4> Sizes = {
        {QSize(15, 32), QSize(14, 32), QSize(13, 31), QSize(14, 32)}};
    const TColours C = ColoursOf(Level);
    const QSize Size = Sizes.at(Level - 1);
    QImage Image = Canvas(Size.width(), Size.height(), Scale);
    const TProfile Side = SideProfile(C);
    // Each device column takes the side profile at its unit column less 6, the same in every row:
    // at width 15, columns 0-4 are outer, 5 highlight, 6 rim, 7-8 shades, 9-14 fill.
    for (int X = 0; X < Image.width(); ++X)
        for (int Y = 0; Y < Image.height(); ++Y)
            Image.setPixelColor(X, Y, Side(X / Scale - RimColumn));
    return Image;
}

} // namespace zz
