#include "LogSocket.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zz {

namespace {

// The stamp has the form "Mmm dd hh:mm:ss", which is 3+1+2+1+8 = 15 characters. %e pads a
// one-digit day with a blank, so the length never varies.
constexpr std::size_t StampLength = 15;

std::string StampOf(std::time_t Time) {
    std::tm Local{};
    localtime_r(&Time, &Local);
    char Text[StampLength + 1] = {};
    std::strftime(Text, sizeof(Text), "%b %e %H:%M:%S", &Local);
    return Text;
}

[[noreturn]] void ThrowErrno(const char* What) {
    throw std::system_error(errno, std::generic_category(), What);
}

} // namespace

TLogSocket::TLogSocket() : Created(std::time(nullptr)) {
    std::string Template = (std::filesystem::temp_directory_path() / "zz-log-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why it is handed the string's own
    // buffer.
    if (!mkdtemp(Template.data()))
        ThrowErrno("mkdtemp");
    Directory = Template;
    SocketPath = (Directory / "log").string();

    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // Address is zeroed, so a path shorter than sun_path keeps a terminating NUL after the memcpy.
    if (SocketPath.size() >= sizeof(Address.sun_path))
        throw std::length_error("temporary directory path too long for a socket");
    std::memcpy(Address.sun_path, SocketPath.data(), SocketPath.size());
    Socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        ThrowErrno("socket");
    if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) < 0)
        ThrowErrno("bind");
}

TLogSocket::~TLogSocket() {
    if (Socket >= 0)
        ::close(Socket);
    std::error_code Ignored;
    std::filesystem::remove_all(Directory, Ignored);
}

std::optional<std::string> TLogSocket::Next() {
    char Probe = 0;
    // With MSG_PEEK and MSG_TRUNC, recv returns the full length of the next datagram while leaving
    // it queued; on Linux this holds for Unix datagram sockets. With MSG_DONTWAIT, an empty queue
    // fails at once, and Next then returns nothing.
    const ssize_t Size = ::recv(Socket, &Probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (Size < 0)
        return std::nullopt;
    std::string Datagram(static_cast<std::size_t>(Size), '\0');
    const ssize_t Received = ::recv(Socket, Datagram.data(), Datagram.size(), MSG_DONTWAIT);
    // A failed read leaves an empty string rather than a negative size.
    Datagram.resize(Received < 0 ? 0 : static_cast<std::size_t>(Received));

    // Only a classic entry, which opens with its priority, has a stamp.
    const std::size_t StampAt = Datagram.find('>') + 1;
    // When there is no '>', find returns npos and npos+1 wraps to 0, so StampAt == 0 means the
    // priority is never closed.
    if (!Datagram.starts_with('<') || StampAt == 0 || Datagram.size() < StampAt + StampLength)
        return Datagram;
    const std::string Stamp = Datagram.substr(StampAt, StampLength);
    // Every whole second from creation up to one reading of now is formatted as a local stamp and
    // compared. For example, a socket made 3 seconds earlier tries 4 candidates.
    for (std::time_t Time = Created, Now = std::time(nullptr); Time <= Now; ++Time) {
        if (StampOf(Time) == Stamp)
            return Datagram.replace(StampAt, StampLength, "STAMP");
    }
    return Datagram;
}

std::string PlainJournalEntry(int Severity, int Facility, std::string_view Identifier,
                              std::string_view Message) {
    // Fields come in the fixed order PRIORITY, SYSLOG_FACILITY, SYSLOG_IDENTIFIER, SYSLOG_PID,
    // MESSAGE. Each one ends in a newline, and the pid is this test process's own.
    return "PRIORITY=" + std::to_string(Severity) +
           "\nSYSLOG_FACILITY=" + std::to_string(Facility) +
           "\nSYSLOG_IDENTIFIER=" + std::string(Identifier) +
           "\nSYSLOG_PID=" + std::to_string(getpid()) + "\nMESSAGE=" + std::string(Message) + "\n";
}

} // namespace zz
