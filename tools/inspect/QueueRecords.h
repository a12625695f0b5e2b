// Queue files read for inspection only: unlike LoadQueue, nothing is deleted.
#pragma once

#include "alerts/AlertsQueue.h"

#include <string>

namespace zz {

enum class TMissingQueue { Empty, Fails };

// The whole records of FileName. A missing file is an empty queue or a failure, as asked; a file
// that exists but cannot be read throws std::runtime_error "Cannot read queue file F".
TAlertsQueue ReadQueueRecords(const std::string& FileName, TMissingQueue Missing);

} // namespace zz
