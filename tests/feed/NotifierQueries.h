// The notifier's two base query texts as it sends them, for tests that do not link it.
#pragma once

#include <string>

namespace zz::test {

inline const std::string UpdatesQueryText =
    "SELECT DISTINCT  U.ID, U.Title, U.Alert FROM dbo.tbl_Updates U INNER JOIN dbo.tbl_UpdatesOS "
    "UOS ON U.ID = UOS.UpdateID INNER JOIN dbo.tbl_OS ON UOS.OSID = dbo.tbl_OS.ID WHERE "
    "(CONVERT(varchar, U.DateAdded, 101) = CONVERT(varchar, GETDATE(), 101)) ";
inline const std::string VirusQueryText =
    "SELECT Title, Alert, ID FROM tbl_Viruses Where "
    "Convert(varchar,DateAdded,101)=Convert(varchar,GetDate(),101) ";

} // namespace zz::test
