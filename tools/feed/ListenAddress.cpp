#include "feed/ListenAddress.h"

#include <arpa/inet.h>

#include <charconv>

namespace zz {

std::variant<ListenAddress, std::string> ParseListenAddress(std::string_view Text) {
    const std::size_t Colon = Text.rfind(':');
    if (Colon == std::string_view::npos)
        return "listen address \"" + std::string(Text) + "\" is not of the form HOST:PORT";
    ListenAddress Address;
    Address.Host = std::string(Text.substr(0, Colon));
    if (Address.Host == "localhost")
        Address.Host = "127.0.0.1";
    const std::string_view PortText = Text.substr(Colon + 1);
    // The port parses straight into a 16-bit field, so "70000" fails as out of range and "80x"
    // stops before the end; both are refused.
    const auto [End, Error] =
        std::from_chars(PortText.data(), PortText.data() + PortText.size(), Address.Port);
    if (PortText.empty() || Error != std::errc{} || End != PortText.data() + PortText.size())
        return "port \"" + std::string(PortText) + "\" is not a number from 0 to 65535";
    in_addr Parsed{};
    if (inet_pton(AF_INET, Address.Host.c_str(), &Parsed) != 1)
        return "\"" + Address.Host + "\" is not an IPv4 address";
    if ((ntohl(Parsed.s_addr) >> 24) != 127)
        return "refusing to listen on " + Address.Host +
               ": only loopback addresses (127.0.0.0/8) are served";
    return Address;
}

} // namespace zz
