#include "inspect/QueueCommand.h"

#include "inspect/JsonOutput.h"
#include "inspect/QueueRecords.h"

namespace zz {

int InspectQueue(const TCommandLine& Args) {
    const TAlertsQueue Queue = ReadQueueRecords(Args.Operands()[0], TMissingQueue::Fails);
    TJson Records = TJson::array();
    for (const TAlertItem& Item : Queue)
        Records.push_back(AlertJson(Item));
    PrintJson(Records);
    return 0;
}

} // namespace zz
