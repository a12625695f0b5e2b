/*
 * Loads a queue file's records for inspection, and can turn a missing file into an empty queue.
 */
#include "inspect/QueueRecords.h"

#include "alerts/QueueFile.h"

#include <filesystem>
#include <stdexcept>

namespace zz {

TAlertsQueue ReadQueueRecords(const std::string& FileName, TMissingQueue Missing) {
    TAlertsQueue Queue;
    std::error_code Error;
    // If existence cannot be checked, the file still goes to ReadQueueFile, and a failed read
    // throws.
    const bool Exists = std::filesystem::exists(FileName, Error);
    if (!Error && !Exists && Missing == TMissingQueue::Empty)
        return Queue;
    if (!ReadQueueFile(FileName, Queue))
        throw std::runtime_error("Cannot read queue file " + FileName);
    return Queue;
}

} // namespace zz
