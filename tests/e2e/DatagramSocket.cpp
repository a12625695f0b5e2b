/*
 * Receives datagrams on a Unix socket bound inside a fresh temporary directory, which the
 * destructor closes and removes with its contents. Next waits up to Timeout for one datagram and
 * returns at most its first 65536 bytes.
 */
#include "DatagramSocket.h"

#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zz::e2e {

TDatagramSocket::TDatagramSocket() {
    std::string Template = (std::filesystem::temp_directory_path() / "zz-sock-XXXXXX").string();
    if (!::mkdtemp(Template.data()))
        throw std::runtime_error("mkdtemp failed");
    Directory = Template;
    SocketPath = (Directory / "socket").string();
    Socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // The address is zeroed and strncpy copies one byte short of its size, so an overlong path is
    // cut and still ends in zero.
    std::strncpy(Address.sun_path, SocketPath.c_str(), sizeof Address.sun_path - 1);
    if (Socket < 0 || ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0)
        throw std::runtime_error("cannot bind " + SocketPath);
}

TDatagramSocket::~TDatagramSocket() {
    ::close(Socket);
    std::error_code Ignored;
    std::filesystem::remove_all(Directory, Ignored);
}

std::optional<std::string> TDatagramSocket::Next(std::chrono::milliseconds Timeout) {
    pollfd Wait{Socket, POLLIN, 0};
    // A timeout or a poll error gives nothing.
    if (::poll(&Wait, 1, static_cast<int>(Timeout.count())) <= 0)
        return std::nullopt;
    std::vector<char> Buffer(1 << 16);
    const ssize_t Got = ::recv(Socket, Buffer.data(), Buffer.size(), 0);
    if (Got < 0)
        return std::nullopt;
    return std::string(Buffer.data(), static_cast<std::size_t>(Got));
}

} // namespace zz::e2e
