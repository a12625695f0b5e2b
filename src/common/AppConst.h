// Built-in constants of the notifier: database login, web addresses, names.
#pragma once

#include "common/BuildConfig.h"

#include <string_view>

namespace zz {

// Central alert database. Server and password come from the build configuration.
inline constexpr std::string_view DBServer = ZZ_DB_SERVER;
inline constexpr std::string_view DBCatalog = "zarevazura";
inline constexpr std::string_view DBUser = "zarevazura";
inline constexpr std::string_view DBPassword = ZZ_DB_PASSWORD;
static_assert(DBPassword.size() == 13, "the database password has 13 characters");
// Whether a server that cannot encrypt is refused, and the CAs its certificate must chain to
// (empty: the certificate is not checked); both from the build configuration.
inline constexpr bool DBRequireEncryption = ZZ_DB_REQUIRE_ENCRYPTION;
inline constexpr std::string_view DBCaFile = ZZ_DB_CA_FILE;

// Vendor web server and the pages on it.
#define ZZ_WEB_SERVER "https://alerts.velantis.example"
inline constexpr std::string_view WebServer = ZZ_WEB_SERVER;
inline constexpr std::string_view UpdateDetailsURL = ZZ_WEB_SERVER "/update_details.asp?id=";
inline constexpr std::string_view VirusDetailsURL = ZZ_WEB_SERVER "/virus_details.asp?id=";
inline constexpr std::string_view UpdatesListURL = ZZ_WEB_SERVER "/updates_list.asp";
#undef ZZ_WEB_SERVER

// Event source of the system's own log entries; also the service's display name.
inline constexpr std::string_view EventSourceName = "Velantis Zozuzizu";

} // namespace zz
