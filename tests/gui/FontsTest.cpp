// The windows' faces: Wine's and DejaVu's stand-ins, and the fall-back for a missing face.
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace zz;

// LoadFonts must run before any lookup. Each window face is then checked through QFontInfo, which
// reports the family actually matched, so a face that quietly fell back to a family the database
// does not list fails with its requested name in the trace.
TEST(FontsTest, WindowFacesResolveToInstalledFamilies) {
    LoadFonts();
    const QStringList Families = QFontDatabase::families();
    for (const QFont& Font : {PopupFont(), ListFont(), DialogFont()}) {
        SCOPED_TRACE(Font.family().toStdString());
        EXPECT_TRUE(Families.contains(QFontInfo(Font).family()));
    }
    EXPECT_TRUE(QFontInfo(PopupFont()).bold());
    EXPECT_EQ(PopupFont().pointSize(), 9);
    EXPECT_EQ(ListFont().pointSize(), 10);
    EXPECT_EQ(DialogFont().pointSize(), 8);
    // scripts/deps installs Wine's faces and DejaVu.
    EXPECT_EQ(QFontInfo(PopupFont()).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(QFontInfo(DialogFont()).family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(QFontInfo(ListFont()).family(), QStringLiteral("DejaVu Sans"));
}

TEST(FontsTest, MissingFaceFallsBackToTheSubstituteOrTheSystemFace) {
    // The only file given does not exist, so the face stays unregistered and a lookup by its name
    // lands on the named substitute.
    LoadFace(QStringLiteral("Zz Absent Face"), {QStringLiteral("/nonexistent/absent.ttf")},
             QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Zz Absent Face"))).family(),
              QStringLiteral("DejaVu Sans"));

    // Here neither the files nor the substitute exist, so the lookup ends at the system's general
    // font.
    LoadFace(QStringLiteral("Zz Lost Face"), {}, QStringLiteral("Zz Lost Substitute"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Zz Lost Face"))).family(),
              QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
}
