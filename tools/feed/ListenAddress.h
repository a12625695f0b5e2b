// The --listen address: IPv4 loopback only, since the feed is a stand-in for tests and demos.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace zz {

struct ListenAddress {
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 1433;
};

// "HOST:PORT" with HOST an address in 127.0.0.0/8 or "localhost"; port 0 picks a free one.
// Returns the reason when the text is refused.
std::variant<ListenAddress, std::string> ParseListenAddress(std::string_view Text);

} // namespace zz
