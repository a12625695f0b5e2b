// The two query texts of a check, built from the alert options and today's queue.
#pragma once

#include "alerts/AlertsQueue.h"
#include "settings/SettingsRecords.h"

#include <string>
#include <string_view>

namespace zz {

// Stands in place of a query that is not to run.
inline constexpr std::string_view NullSQL = "@NULL";

inline constexpr std::string_view UpdatesQuery =
    "SELECT DISTINCT  U.ID, U.Title, U.Alert FROM dbo.tbl_Updates U INNER JOIN dbo.tbl_UpdatesOS "
    "UOS ON U.ID = UOS.UpdateID INNER JOIN dbo.tbl_OS ON UOS.OSID = dbo.tbl_OS.ID WHERE "
    "(CONVERT(varchar, U.DateAdded, 101) = CONVERT(varchar, GETDATE(), 101)) ";
inline constexpr std::string_view VirusQuery =
    "SELECT Title, Alert, ID FROM tbl_Viruses Where "
    "Convert(varchar,DateAdded,101)=Convert(varchar,GetDate(),101) ";

// "(2,9,10)" for the operating-system options set, or empty text.
std::string GetOSList(TAlertOptions Options = AlertOptions);
// "(17,23)" for the update IDs in the queue, in queue order, or empty text.
std::string GetUpdateIDs(const TAlertsQueue& Queue = AlertsQueue);
// The same for the virus IDs.
std::string GetVirusIDs(const TAlertsQueue& Queue = AlertsQueue);

// The updates query with its exclusion and OS clauses, or NullSQL when no OS option is set.
std::string BuildUpdatesSQL(TAlertOptions Options, const TAlertsQueue& Queue);
// The virus query with its exclusion clause, or NullSQL when aoWormsFixes is clear.
std::string BuildVirusSQL(TAlertOptions Options, const TAlertsQueue& Queue);

} // namespace zz
