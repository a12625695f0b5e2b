// Letting unixODBC unload the FreeTDS driver at the end of each check. unixODBC keeps a driver,
// and all it loaded (GnuTLS, Kerberos and their libraries, about 3 MB), for the life of the
// process unless the driver's entry in odbcinst.ini says DontDLClose=0; the notifier checks a
// few times an hour and needs none of it in between.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zz {

// Whether the odbcinst.ini text Ini has a section named Section (as unixODBC, in any case).
bool HasIniSection(std::string_view Ini, std::string_view Section);

// Ini with the driver entry Section told to unload: DontDLClose=0 added to its section where the
// section says nothing of it (an administrator's own choice stands), or a section of its own
// appended where there is none.
std::string WithDriverUnloading(std::string_view Ini, std::string_view Section);

// Points unixODBC, for this process, at a copy of SystemFolder's odbcinst.ini written into
// Folder, in which the entry the notifier connects through (FreeTDS, or the driver library when
// FreeTDS is not registered) unloads. Must run before any ODBC call and any other thread, as it
// sets ODBCSYSINI. Does nothing where ODBCSYSINI is set already (the user's own configuration);
// returns whether the copy is in use.
bool LetFreeTdsUnload(const std::filesystem::path& SystemFolder,
                      const std::filesystem::path& Folder);

} // namespace zz
