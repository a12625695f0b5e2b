#include "platform/OsFacts.h"

namespace zz {

TOsFacts ReadOsFacts() {
    return {};
}

} // namespace zz
