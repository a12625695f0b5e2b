/*
 * Writes the service host's error entries straight to the classic system log as user-facility
 * errors.
 */
#include "shell/HostLog.h"

#include "platform/SystemLog.h"

#include <syslog.h>

namespace zz {

void LogHostError(std::string_view Source, std::string_view Message) {
    WriteSystemLog(DefaultSystemLogPath, LOG_USER | LOG_ERR, Source, Message);
}

} // namespace zz
