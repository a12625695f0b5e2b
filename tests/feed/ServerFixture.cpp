/*
 * Builds the notifier's update and virus SQL texts through the real query builder, using the
 * aoWin95, aoWinXP and aoWormsFixes options and a queue that holds update 2 and virus 1.
 */
#include "ServerFixture.h"

#include "alerts/QueryBuilder.h"

namespace zz::test {

namespace {

TAlertsQueue KnownToday() {
    TAlertsQueue Queue;
    TAlertItem Update{};
    Update.ID = 2;
    TAlertItem Virus{};
    Virus.ID = 1;
    Virus.IsVirus = 1;
    Queue.Append(Update);
    Queue.Append(Virus);
    return Queue;
}

constexpr TAlertOptions Options = OptionBit(aoWin95) | OptionBit(aoWinXP) | OptionBit(aoWormsFixes);

} // namespace

std::string NotifierUpdatesQuery() {
    return BuildUpdatesSQL(Options, KnownToday());
}

std::string NotifierVirusQuery() {
    return BuildVirusSQL(Options, KnownToday());
}

} // namespace zz::test
