// The one way the notifier opens a web page: in the desktop's default browser.
#pragma once

#include <string>

namespace zz {

// Opens URL with the desktop (xdg-open), in a scope of its own where a user service manager
// answers, so that the browser outlives the service. Callers pass only addresses built from the
// built-in prefixes; a failure is not reported.
void OpenLink(const std::string& URL);

} // namespace zz
