/*
 * Checks the SQL text builders: two fixed base queries, an OS ID list built from option bits,
 * update and virus ID lists taken from an alert queue, and the clauses built from these.
 * Comparisons are byte-exact, spacing included. A builder returns "@NULL" when its query has
 * nothing to ask: updates with no OS option set, or viruses without aoWormsFixes.
 */
#include "alerts/QueryBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace zz;

namespace {

struct Row {
    std::uint32_t ID;
    std::uint8_t IsVirus;
};

TAlertsQueue QueueOf(std::initializer_list<Row> Rows) {
    TAlertsQueue Queue;
    for (const Row& R : Rows) {
        // Value-initialised, so every field other than ID and IsVirus is zero.
        TAlertItem Item{};
        Item.ID = R.ID;
        Item.IsVirus = R.IsVirus;
        Queue.Append(Item);
    }
    return Queue;
}

TAlertOptions OptionsOf(std::initializer_list<TAlertOption> Options) {
    TAlertOptions Set = 0;
    for (TAlertOption Option : Options)
        Set |= OptionBit(Option);
    return Set;
}

// Copies of the base texts as std::string, so the expectations can append clauses with +.
const std::string Updates(UpdatesQuery);
const std::string Virus(VirusQuery);

} // namespace

TEST(QueryBuilder, BaseTextsAreExact) {
    // The doubled space after DISTINCT and the trailing space are part of the expected text.
    EXPECT_EQ(Updates,
              "SELECT DISTINCT  U.ID, U.Title, U.Alert FROM dbo.tbl_Updates U INNER JOIN "
              "dbo.tbl_UpdatesOS UOS ON U.ID = UOS.UpdateID INNER JOIN dbo.tbl_OS ON UOS.OSID = "
              "dbo.tbl_OS.ID WHERE (CONVERT(varchar, U.DateAdded, 101) = CONVERT(varchar, "
              "GETDATE(), 101)) ");
    EXPECT_EQ(Virus, "SELECT Title, Alert, ID FROM tbl_Viruses Where "
                     "Convert(varchar,DateAdded,101)=Convert(varchar,GetDate(),101) ");
}

TEST(QueryBuilder, WorkedExample) {
    // IDs 17 and 23 have IsVirus 0 and go to the updates exclusion, while 5 has IsVirus 1 and goes
    // to the virus exclusion. Win98 gives 2, Win2000Wrk gives 6 and 8, and WinXP gives 9 and 10,
    // joined as (2,6,8,9,10).
    const TAlertOptions Options = OptionsOf({aoWin98, aoWin2000Wrk, aoWinXP, aoWormsFixes});
    const TAlertsQueue Queue = QueueOf({{17, 0}, {5, 1}, {23, 0}});
    // Each clause begins with a space, and the base text ends with one, hence two spaces before
    // AND.
    EXPECT_EQ(BuildUpdatesSQL(Options, Queue),
              Updates + " AND (NOT (U.ID IN (17,23)))  AND (UOS.OSID IN (2,6,8,9,10)) ");
    EXPECT_EQ(BuildVirusSQL(Options, Queue), Virus + " AND (NOT (ID IN (5))) ");
}

TEST(QueryBuilder, OSListFollowsTableOrderWithoutTrailingComma) {
    const struct {
        TAlertOptions Options;
        const char* Expected;
    } Cases[] = {
        {0, ""},
        {OptionsOf({aoWormsFixes}), ""},
        {OptionsOf({aoWin95}), "(1)"},
        {OptionsOf({aoWin2000Wrk}), "(6,8)"},
        {OptionsOf({aoWinXP, aoWin98}), "(2,9,10)"},
        {OptionsOf({aoWin2003Srv, aoWin95, aoWinME, aoWinNTWrk, aoWinNTSrv, aoWin2000Wrk,
                    aoWin2000Srv, aoWinXP, aoWin98}),
         "(1,2,3,4,5,6,8,7,9,10,11)"},
    };
    // The last case lists the options out of order, yet the IDs come in one fixed order with 8
    // before 7, so the list follows a table rather than the order of the option bits. No OS option
    // gives an empty string, not "()".
    for (const auto& Case : Cases)
        EXPECT_EQ(GetOSList(Case.Options), Case.Expected) << Case.Options;
}

TEST(QueryBuilder, IDListsKeepQueueOrderAndUnsignedValues) {
    // 2147483648 and 4294967295 show that IDs print unsigned. IsVirus 2 counts as a virus just
    // like 1, and the repeated 23 is listed twice.
    const TAlertsQueue Queue =
        QueueOf({{23, 0}, {2147483648u, 0}, {4294967295u, 1}, {23, 0}, {0, 2}});
    EXPECT_EQ(GetUpdateIDs(Queue), "(23,2147483648,23)");
    EXPECT_EQ(GetVirusIDs(Queue), "(4294967295,0)");
    // An empty queue, or a queue with no record of the kind asked for, gives "" rather than "()".
    EXPECT_EQ(GetUpdateIDs(TAlertsQueue{}), "");
    EXPECT_EQ(GetVirusIDs(QueueOf({{1, 0}})), "");
}

TEST(QueryBuilder, ClausesAndNullMarker) {
    const TAlertsQueue Empty;
    const TAlertsQueue VirusOnly = QueueOf({{8, 1}});
    const struct {
        const char* Name;
        TAlertOptions Options;
        const TAlertsQueue& Queue;
        std::string UpdatesText;
        std::string VirusText;
    } Cases[] = {
        {"nothing selected", 0, Empty, "@NULL", "@NULL"},
        {"worms only", OptionsOf({aoWormsFixes}), Empty, "@NULL", Virus},
        {"OS only", OptionsOf({aoWinXP}), Empty, Updates + " AND (UOS.OSID IN (9,10)) ", "@NULL"},
        {"queue of viruses only", OptionsOf({aoWin95, aoWormsFixes}), VirusOnly,
         Updates + " AND (UOS.OSID IN (1)) ", Virus + " AND (NOT (ID IN (8))) "},
    };
    // In the last case the queue holds only viruses, so the updates query gets the OS clause but
    // no NOT clause.
    for (const auto& Case : Cases) {
        EXPECT_EQ(BuildUpdatesSQL(Case.Options, Case.Queue), Case.UpdatesText) << Case.Name;
        EXPECT_EQ(BuildVirusSQL(Case.Options, Case.Queue), Case.VirusText) << Case.Name;
    }
}
