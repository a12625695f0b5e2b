// The notifier's pictures, built into the program as resources: the application's cog-wheel
// cluster, the four severity images of the list and the five tray images of today's level.
#pragma once

#include <QIcon>

#include <string>
#include <utility>
#include <vector>

namespace zz {

// The cog-wheel cluster: the windows' icon and the tray icon's own image.
QIcon ApplicationIcon();

// The same cluster as PNG files for the desktop's icon theme: each square size with its file.
std::vector<std::pair<int, std::string>> ApplicationIconFiles();

// 16 × 16 severity image of Level 1 to 4: a note, a locked screen, a warning sign, a red cross.
QIcon SeverityImage(int Level);

// 16 × 16 tray image of index 0 to 4: the cluster under a green, yellow, orange or red warning
// triangle, or (4) the cluster alone.
QIcon TodayImage(int Index);

} // namespace zz
