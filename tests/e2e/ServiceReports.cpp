/*
 * Turns a notify-socket datagram of name=value lines into a report map, and reads the next one
 * from a socket within a timeout.
 */
#include "ServiceReports.h"

#include <sstream>

namespace zz::e2e {

TReport ParseReport(const std::string& Datagram) {
    TReport Report;
    std::istringstream Lines(Datagram);
    for (std::string Line; std::getline(Lines, Line);) {
        // Splits at the first '=', so "A=b=c" gives "A"→"b=c"; lines without '=' are skipped and a
        // repeated name keeps its last value.
        const std::size_t Equals = Line.find('=');
        if (Equals != std::string::npos)
            Report[Line.substr(0, Equals)] = Line.substr(Equals + 1);
    }
    return Report;
}

TReport NextReport(TDatagramSocket& Socket, std::chrono::milliseconds Timeout) {
    const std::optional<std::string> Datagram = Socket.Next(Timeout);
    return Datagram ? ParseReport(*Datagram) : TReport{};
}

} // namespace zz::e2e
