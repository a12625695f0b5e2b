#include "ui/OpenLink.h"

#include <QDesktopServices>
#include <QUrl>

namespace zz {

void OpenLink(const std::string& URL) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(URL), QUrl::StrictMode));
}

} // namespace zz
