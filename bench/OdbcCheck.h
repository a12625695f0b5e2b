// One check's database work as the retrieval worker does it, without its thread and merge.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace zz {

// The retrieval worker's limits for the login and for each query.
inline constexpr std::chrono::seconds CheckLoginTimeout{15};
inline constexpr std::chrono::seconds CheckQueryTimeout{30};

// Connects with the notifier's built-in login, runs both texts prepared with each result
// fetched whole, and disconnects. Returns the rows received; throws on any failure.
std::size_t RunOdbcCheck(const std::string& UpdatesSQL, const std::string& VirusSQL);

} // namespace zz
