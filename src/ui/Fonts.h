// The faces the windows are lettered in. The windows were designed for Tahoma, Verdana and
// MS Sans Serif; LoadFonts makes metric-compatible faces stand in for them where the system has
// them, and the system's sans-serif face elsewhere. On high-DPI screens Tahoma stands in for the
// bitmap face of MS Sans Serif.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace zz {

QFont PopupFont();  // "Tahoma" 9 pt bold: the popup's text
QFont ListFont();   // "Verdana" 10 pt bold: the rows of "Today's Alerts"
QFont DialogFont(); // "MS Sans Serif" 8 pt: the dialogs

// Once at start-up, after the application object exists. Never fails: a face that cannot be
// found is lettered in a substitute.
void LoadFonts();

// Makes Family available from those of Files that exist; when neither they nor the system
// provide it, lettering in it falls back to Substitute or, missing that too, to the system's
// sans-serif face.
void LoadFace(const QString& Family, const QStringList& Files, const QString& Substitute);

} // namespace zz
