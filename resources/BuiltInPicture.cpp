#include "resources/BuiltInPicture.h"

namespace zz {

QPixmap BuiltInPicture(const QString& Name) {
    return QPixmap(QStringLiteral(":/zozuzizu/") + Name);
}

} // namespace zz
