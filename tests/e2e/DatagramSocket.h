// A Unix datagram socket bound in a temporary folder of its own: what a test offers as the
// notify socket of the service manager or as the system log.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace zz::e2e {

class TDatagramSocket {
public:
    TDatagramSocket();
    ~TDatagramSocket();
    TDatagramSocket(const TDatagramSocket&) = delete;
    TDatagramSocket& operator=(const TDatagramSocket&) = delete;

    const std::string& Path() const { return SocketPath; }
    // The next datagram arriving within Timeout, else nothing.
    std::optional<std::string> Next(std::chrono::milliseconds Timeout);

private:
    std::filesystem::path Directory;
    std::string SocketPath;
    int Socket = -1;
};

} // namespace zz::e2e
