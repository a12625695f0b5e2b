// The FreeTDS configuration file of the process. FreeTDS 1.3 takes a CA file, and checks the
// server's name against its certificate, only for a server entry of that file, which it finds
// through FREETDSCONF at each connection.
#pragma once

#include <string>
#include <string_view>

namespace zz {

// The name of an entry for Server whose certificate must chain to a CA of CaFile and name
// Server; the entry is added to the process's file the first time. The file lives in memory
// for the life of the process, and FREETDSCONF points at it from the first call on: FreeTDS
// then reads no other configuration file. Throws std::invalid_argument for a value a line of
// the file cannot carry, std::system_error when the file cannot be made.
std::string FreeTdsServerEntry(std::string_view Server, std::string_view CaFile);

} // namespace zz
