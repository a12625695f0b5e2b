// A stand-in for the system log socket: a Unix datagram socket bound in a temporary
// directory of its own, both removed with the object.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace zz {

class TLogSocket {
public:
    TLogSocket();
    ~TLogSocket();
    TLogSocket(const TLogSocket&) = delete;
    TLogSocket& operator=(const TLogSocket&) = delete;

    const std::string& Path() const { return SocketPath; }

    // The next queued datagram, or nothing when none is queued; never waits, as a datagram
    // is queued before the call that sent it returns. A timestamp "Mmm dd hh:mm:ss" after the
    // priority is replaced by "STAMP" when it is a local time between this socket's creation
    // and now, so that whole entries can be compared as text.
    std::optional<std::string> Next();

private:
    std::filesystem::path Directory;
    std::string SocketPath;
    int Socket = -1;
    std::time_t Created = 0;
};

} // namespace zz
