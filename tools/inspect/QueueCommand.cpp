/*
 * Prints every record of the named queue file as a JSON array, streamed item by item through
 * TJsonWriter instead of being built as a TJson first.
 */
#include "inspect/QueueCommand.h"

#include "inspect/JsonOutput.h"
#include "inspect/JsonWriter.h"
#include "inspect/QueueRecords.h"

#include <cstdio>

namespace zz {

int InspectQueue(const TCommandLine& Args) {
    const TAlertsQueue Queue = ReadQueueRecords(Args.Operands()[0], TMissingQueue::Fails);
    TJsonWriter Writer(stdout);
    Writer.BeginArray();
    for (const TAlertItem& Item : Queue)
        WriteAlert(Writer, Item);
    Writer.EndArray();
    Writer.Finish();
    return 0;
}

} // namespace zz
