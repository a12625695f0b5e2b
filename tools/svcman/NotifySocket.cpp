/*
 * Owns the datagram socket a service reports on. The constructor picks the path, inside a fresh
 * mkdtemp folder when none is given, and binds it. The destructor closes the socket and removes
 * the socket file and the folder. Receive takes one whole datagram at a time, and StatusLine
 * flattens a datagram to one line.
 */
#include "svcman/NotifySocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zz {

TNotifySocket::TNotifySocket(const std::string& Path) {
    if (Path.empty()) {
        std::string Template =
            (std::filesystem::temp_directory_path() / "zozuzizu-svcman-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
        if (mkdtemp(Template.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot create " + Template);
        PrivateFolder = Template;
        SocketPath = PrivateFolder + "/notify";
    } else {
        SocketPath = std::filesystem::absolute(Path).string();
    }
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    int Error = ENAMETOOLONG;
    // sun_path needs room for the terminating NUL, so a path as long as the field is refused with
    // ENAMETOOLONG.
    if (SocketPath.size() < sizeof Address.sun_path) {
        std::memcpy(Address.sun_path, SocketPath.c_str(), SocketPath.size() + 1);
        // Non-blocking, so Receive returns nothing instead of waiting once the queue is empty.
        Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (Socket >= 0 &&
            bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0)
            return;
        Error = errno;
        if (Socket >= 0)
            close(Socket);
    }
    // The destructor does not run for a constructor that throws.
    if (!PrivateFolder.empty())
        rmdir(PrivateFolder.c_str());
    throw std::system_error(Error, std::generic_category(), "cannot bind " + SocketPath);
}

TNotifySocket::~TNotifySocket() {
    close(Socket);
    unlink(SocketPath.c_str());
    if (!PrivateFolder.empty())
        rmdir(PrivateFolder.c_str());
}

std::optional<std::string> TNotifySocket::Receive() const {
    for (;;) {
        // MSG_TRUNC makes the peek tell the datagram's whole length.
        const auto Length = recv(Socket, nullptr, 0, MSG_PEEK | MSG_TRUNC);
        if (Length < 0 && errno == EINTR)
            continue;
        if (Length < 0)
            return std::nullopt;
        // The peek sizes the buffer to the datagram, so a long report is read whole rather than
        // cut short.
        std::string Datagram(static_cast<std::size_t>(Length), '\0');
        const auto Got = recv(Socket, Datagram.data(), Datagram.size(), 0);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            return std::nullopt;
        Datagram.resize(static_cast<std::size_t>(Got));
        return Datagram;
    }
}

// For example, "READY=1\n\nSTATUS=up\n" gives "READY=1 STATUS=up": empty lines are skipped, and a
// last line without a newline is kept.
std::string StatusLine(std::string_view Datagram) {
    std::string Line;
    while (!Datagram.empty()) {
        const auto Break = Datagram.find('\n');
        const auto Assignment = Datagram.substr(0, Break);
        if (!Assignment.empty())
            Line.append(Line.empty() ? "" : " ").append(Assignment);
        Datagram.remove_prefix(Break == std::string_view::npos ? Datagram.size() : Break + 1);
    }
    return Line;
}

} // namespace zz
