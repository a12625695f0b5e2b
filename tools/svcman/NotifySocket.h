// The receiving end of the sd_notify protocol: a Unix datagram socket whose path a service finds
// in NOTIFY_SOCKET, and on which each datagram is one status report of newline-separated
// VARIABLE=value assignments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zz {

class TNotifySocket {
public:
    // Binds at Path, or at "notify" in a new private temporary folder when Path is empty.
    // Throws std::system_error.
    explicit TNotifySocket(const std::string& Path);
    // Removes the socket file, and the private folder if there is one.
    ~TNotifySocket();
    TNotifySocket(const TNotifySocket&) = delete;
    TNotifySocket& operator=(const TNotifySocket&) = delete;

    // The absolute path, as NOTIFY_SOCKET must give it.
    const std::string& Path() const { return SocketPath; }
    // Non-blocking; for poll().
    int Fd() const { return Socket; }
    // The next queued datagram whole, or nothing when none is queued.
    std::optional<std::string> Receive() const;

private:
    std::string PrivateFolder;
    std::string SocketPath;
    int Socket = -1;
};

// One report on one line: the datagram's non-empty assignments joined by blanks.
std::string StatusLine(std::string_view Datagram);

} // namespace zz
