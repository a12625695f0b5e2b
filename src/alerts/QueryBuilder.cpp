/*
 * Turns the alert options and today's queue into the two query texts. The options choose which OS
 * IDs go into an IN list. The queue's IDs, split by IsVirus, go into NOT IN lists so that records
 * already queued are not fetched again. Every list is built as comma-terminated text, which
 * Parenthesize then closes.
 */
#include "alerts/QueryBuilder.h"

#include <array>
#include <charconv>
#include <utility>

namespace zz {

namespace {

// Each entry ends in a comma, so entries concatenate in table order, and one option may add
// several IDs.
constexpr std::array<std::pair<TAlertOption, std::string_view>, 9> OSIDs{{
    {aoWin95, "1,"},
    {aoWin98, "2,"},
    {aoWinME, "3,"},
    {aoWinNTWrk, "4,"},
    {aoWinNTSrv, "5,"},
    {aoWin2000Wrk, "6,8,"},
    {aoWin2000Srv, "7,"},
    {aoWinXP, "9,10,"},
    {aoWin2003Srv, "11,"},
}};

// "1,2,3," becomes "(1,2,3)"; empty text stays empty.
std::string Parenthesize(std::string List) {
    if (!List.empty()) {
        // This relies on every list ending in a comma, which each builder guarantees.
        List.back() = ')';
        List.insert(List.begin(), '(');
    }
    return List;
}

std::string IDList(const TAlertsQueue& Queue, bool Virus) {
    std::string List;
    List.reserve(Queue.Length() * 11 + 2);
    char Digits[16];
    for (const TAlertItem& Item : Queue) {
        // Any nonzero IsVirus counts as a virus record.
        if ((Item.IsVirus != 0) != Virus)
            continue;
        // to_chars writes no terminator, so only Digits up to End is appended.
        const auto End = std::to_chars(Digits, Digits + sizeof Digits, Item.ID).ptr;
        List.append(Digits, End);
        List += ',';
    }
    return Parenthesize(std::move(List));
}

} // namespace

std::string GetOSList(TAlertOptions Options) {
    std::string List;
    for (const auto& [Option, IDs] : OSIDs)
        if (HasOption(Options, Option))
            List += IDs;
    return Parenthesize(std::move(List));
}

std::string GetUpdateIDs(const TAlertsQueue& Queue) {
    return IDList(Queue, false);
}

std::string GetVirusIDs(const TAlertsQueue& Queue) {
    return IDList(Queue, true);
}

std::string BuildUpdatesSQL(TAlertOptions Options, const TAlertsQueue& Queue) {
    const std::string OSList = GetOSList(Options);
    // With no OS option set, no row could match, so the whole query is dropped.
    if (OSList.empty())
        return std::string(NullSQL);
    std::string SQL(UpdatesQuery);
    // An empty queue adds no exclusion clause; update IDs 17 and 23 with aoWinXP give " AND (NOT
    // (U.ID IN (17,23))) " and then " AND (UOS.OSID IN (9,10)) ".
    if (const std::string IDs = GetUpdateIDs(Queue); !IDs.empty())
        SQL.append(" AND (NOT (U.ID IN ").append(IDs).append(")) ");
    SQL.append(" AND (UOS.OSID IN ").append(OSList).append(") ");
    return SQL;
}

std::string BuildVirusSQL(TAlertOptions Options, const TAlertsQueue& Queue) {
    if (!HasOption(Options, aoWormsFixes))
        return std::string(NullSQL);
    std::string SQL(VirusQuery);
    if (const std::string IDs = GetVirusIDs(Queue); !IDs.empty())
        SQL.append(" AND (NOT (ID IN ").append(IDs).append(")) ");
    return SQL;
}

} // namespace zz
